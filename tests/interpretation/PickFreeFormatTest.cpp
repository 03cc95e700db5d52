// The free ASCII pick format: the places the clicks give, its settings file,
// the lines it writes and reads back, and what a bad file does.
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickFreeFormat.h"
#include "interpretation/PickReading.h"
#include "interpretation/PickSaveDialog.h"

#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::Dialogs;

// Drives the free column layout through its whole round: ticks give columns their places, the
// layout is saved to a settings file, picks are exported as text lines, and the reader turns such
// lines back into picks. The layout lives in the global FreeAsciiFormat, but reading goes by the
// saved settings file, so a test has to save a layout before it calls Read. Picks that are read
// land in the global PickSets.ActualPicks. The project and program data directories are the same
// temporary directory, so settings, exports and hand-written inputs sit together and each test
// starts without a saved layout.
class FreeFormat : public ::testing::Test {
protected:
  // The globals outlive a test, so they are put back here first. The figures set below are the
  // ones the expected values are worked out from, so changing one changes the expected lines and
  // distances.
  void SetUp() override {
    Dialogs::Reset();
    PickSets = TPickSetGlobals{};
    PickSaveControls = TPickSaveControls{};
    PickReadingHooks = TPickReadingHooks{};
    FreeAsciiFormat = TFreeAsciiFormat{};
    Settings.ProjectDirectory = dir.str();
    Settings.ProgramDataDirectory = dir.str();
    Settings.CrossholeLayout = false;
    // Twelve characters with three decimals: a time of 20 is written as six blanks and 20.000.
    Settings.PickPlaces = 12;
    Settings.PickDecimalPlaces = 3;
    Settings.PlotVelocity = 0.1f;
    Settings.VelocityDimension = "m/ns";
    PlotSettings.UseTraceHeaderDistances = false;
    // The whole header is cleared first; done after the next three lines it would wipe them.
    Header = THeaderGlobals{};
    Header.DistanceDimension = "METER";
    Header.TimeDimension = "ns";
    Header.TraceIncrement = 0.5f;
    ProfileRange.ProfileStart = 0;
    // This is the value that the profile constant column writes, 4.000.
    ProfileRange.ProfileCrossStart = 4;
    std::filesystem::create_directories(dir.path() / "ASCII");
  }
  // Ticks the columns in the order given.
  static void Tick(TFreeAsciiFormat& f, std::initializer_list<int> columns) {
    // The order of the list matters, because each newly ticked column takes the next free place.
    for (int c : columns)
      FreeAsciiColumnClick(f, c, true);
  }
  std::vector<std::string> Export(std::int32_t& count, TotalLineGraphRecord& set, float velocity = 0) {
    TAsciiColumnOptions o;
    o.Velocity = velocity;
    bool error = false;
    ExportPicksAscii(count, set, error, "FREE", "/data/LINE3.DAT", o, kFreeAsciiFormatExport);
    EXPECT_FALSE(error);
    std::vector<std::string> lines;
    // The result of the read is not checked here, so the caller has to assert the number of lines
    // before it indexes them.
    platform::ReadTextLines(dir.file("ASCII/FREE.PCK"), lines);
    return lines;
  }
  // True means only that no error was reported: a file with a wrong number of values, or one that
  // ends early at a bad value, still gives true. With replace false the picks are added behind
  // those already in the set.
  bool Read(const std::string& path, bool replace = true) {
    bool error = false;
    ReadPickFile(PickSets.ActualPickCount, PickSets.ActualPicks, error, path, replace, false, false,
                 kPickKindFreeFormat, false);
    return !error;
  }
  testsupport::TempDir dir;
};

// Places count from 1, and 0 marks a column that is not chosen. Unticking the column at place 2
// moves the one at place 3 down to 2, so the places stay without gaps.
TEST_F(FreeFormat, ClicksPlaceColumnsInTickOrderAndCloseGaps) {
  TFreeAsciiFormat f;
  Tick(f, {kFreeTravelTimes, kFreeTraceNumber, kFreeDepths});
  EXPECT_EQ(f.ColumnCount, 3);
  EXPECT_EQ(f.Places[kFreeTravelTimes], 1);
  EXPECT_EQ(f.Places[kFreeTraceNumber], 2);
  EXPECT_EQ(f.Places[kFreeDepths], 3);
  FreeAsciiColumnClick(f, kFreeTraceNumber, false);
  EXPECT_EQ(f.ColumnCount, 2);
  EXPECT_EQ(f.Places[kFreeTravelTimes], 1);
  EXPECT_EQ(f.Places[kFreeTraceNumber], 0);
  EXPECT_EQ(f.Places[kFreeDepths], 2);
  // A line holds the time, then the depth.
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  TPickRecord p{};
  p.Time = 20;
  AppendPick(set, count, p);
  bool bad = false;
  // The depth is half the time times the velocity, 20 x 0.1 / 2 = 1.000. With the separator left
  // at its default the fields are joined by a tab.
  EXPECT_EQ(FreeAsciiPickLine(f, set, 1, "", 0.1f, 0, bad), "      20.000\t       1.000");
  ResetFreeAsciiFormat(f);
  EXPECT_EQ(f.ColumnCount, 0);
  EXPECT_EQ(FreeAsciiPickLine(f, set, 1, "", 0.1f, 0, bad), "");
}

TEST_F(FreeFormat, SettingsFileRoundTripAndItsLayout) {
  TFreeAsciiFormat f;
  f.Separator = 2;
  Tick(f, {kFreeProfileDistance, kFreeTraceNumber, kFreeElevations});
  SaveFreeAsciiFormat(f, FreeAsciiFormatFile());
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(dir.file("FreeAsciiFormat.txt"), lines));
  // The separator comes first, then 16 numbers, each the place of one column. The position of a
  // line tells which column it belongs to, so the order of the lines is part of the file format.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "2");
  EXPECT_EQ(lines[1], " 2.00000000000000E+0000");  // trace number
  EXPECT_EQ(lines[12], " 1.00000000000000E+0000"); // profile distance
  EXPECT_EQ(lines[16], " 3.00000000000000E+0000"); // elevations
  EXPECT_EQ(lines[2], " 0.00000000000000E+0000");
  TFreeAsciiFormat back;
  LoadFreeAsciiFormat(back, FreeAsciiFormatFile());
  EXPECT_EQ(back.Separator, 2);
  EXPECT_EQ(back.Places, f.Places);
  EXPECT_EQ(back.Checked, f.Checked);
  EXPECT_EQ(back.ColumnCount, 3);
  // Places 1 and 3 without 2: two columns, the third place never written.
  lines.assign(17, " 0.00000000000000E+0000");
  // Separator 1 is a single blank.
  lines[0] = "1";
  lines[8] = " 1.00000000000000E+0000";  // travel times
  lines[14] = " 3.00000000000000E+0000"; // pick codes
  ASSERT_TRUE(platform::WriteTextLines(FreeAsciiFormatFile(), lines));
  LoadFreeAsciiFormat(back, FreeAsciiFormatFile());
  // The count is rebuilt from the places that are not zero; it is not the highest place.
  EXPECT_EQ(back.ColumnCount, 2);
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  TPickRecord p{};
  p.Time = 5;
  // A value that would stand out if the column at place 3 were written after all.
  p.Code = 77;
  AppendPick(set, count, p);
  bool bad = false;
  // Two places are walked: the first gives the time, the second has no column and leaves just the
  // separator, hence the blank at the end.
  EXPECT_EQ(FreeAsciiPickLine(back, set, 1, "", 0, 0, bad), "       5.000 ");
  // A missing file leaves the layout cleared.
  LoadFreeAsciiFormat(back, dir.file("none.txt"));
  // The layout held two columns just before, so zero shows that a failed load clears it and does
  // not keep the old one.
  EXPECT_EQ(back.ColumnCount, 0);
}

TEST_F(FreeFormat, ExportedFileReadsBackWithItsLayout) {
  Tick(FreeAsciiFormat,
       {kFreeTraceNumber, kFreeProfileDistance, kFreeTravelTimes, kFreeAmplitudes, kFreePickCodes, kFreeRecX,
        kFreeRecZ, kFreeVelocities, kFreeOriginalFileNames, kFreeProfileConstant});
  SaveFreeAsciiFormat(FreeAsciiFormat, FreeAsciiFormatFile());
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  // The traces are out of order on purpose, to show the sorting. All values have at most three
  // decimals and are exact in binary, such as 12.125 x 7 = 84.875, so the text loses nothing and
  // the values read back can be compared exactly.
  for (int t : {7, 2, 4}) {
    TPickRecord p{};
    p.TraceNo = t;
    p.Distance = 0.5 * (t - 1);
    p.Time = 12.125 * t;
    p.Amplitude = -3.5f * static_cast<float>(t);
    p.Code = 10 + t;
    p.RecX = 100.25 + t;
    p.RecZ = -2;
    p.Velocity = 0.125f;
    AppendPick(set, count, p);
  }
  const std::vector<std::string> lines = Export(count, set);
  ASSERT_EQ(lines.size(), 3u);
  // Sorted by trace number; the data file's name and the cross position.
  EXPECT_NE(lines[0].find("LINE3.DAT"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].substr(0, 6), "     2");
  // No other field of this line comes to 4.000, so the match can only be the profile constant.
  EXPECT_NE(lines[0].find("\t       4.000"), std::string::npos) << lines[0];
  FreeAsciiFormat = TFreeAsciiFormat{}; // the reader takes the layout from its file
  ASSERT_TRUE(Read(dir.file("ASCII/FREE.PCK")));
  ASSERT_EQ(PickSets.ActualPickCount, 3);
  // The global layout was cleared above, so ten columns can only come from the settings file. One
  // of them holds a file name, which the reader has to step over to keep the later columns in
  // place.
  EXPECT_EQ(FreeAsciiFormat.ColumnCount, 10);
  const std::int32_t traces[] = {2, 4, 7};
  for (int i = 1; i <= 3; ++i) {
    const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
    const int t = traces[i - 1];
    EXPECT_EQ(+p.TraceNo, t);
    EXPECT_DOUBLE_EQ(+p.Distance, 0.5 * (t - 1));
    EXPECT_DOUBLE_EQ(+p.Time, 12.125 * t);
    EXPECT_FLOAT_EQ(+p.Amplitude, -3.5f * static_cast<float>(t));
    EXPECT_EQ(+p.Code, 10 + t);
    EXPECT_DOUBLE_EQ(+p.RecX, 100.25 + t);
    EXPECT_DOUBLE_EQ(+p.RecZ, -2.0);
    EXPECT_FLOAT_EQ(+p.Velocity, 0.125f);
  }
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(FreeFormat, DepthsElevationsAndTheirVelocity) {
  // The depth is time x velocity / 2, so 40 gives 2.0 with the export velocity and 1.0 with the
  // pick's own. The elevation is a level minus that depth: the receiver z, 10 - 2 = 8, or else the
  // reference text, 5 - 2 = 3. A lone "-" counts as level 0, which gives -1.
  struct TCase {
    bool pickVelocities, pickElevations;
    const char* reference;
    double depth, elevation;
  };
  // Time 40, export velocity 0.1, pick velocity 0.05, receiver z 10.
  const TCase cases[] = {
      {false, true, "0", 2.0, 8.0},
      {true, true, "0", 1.0, 9.0},
      {false, false, "5", 2.0, 3.0},
      {true, false, "-", 1.0, -1.0},
  };
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  TPickRecord p{};
  p.Time = 40;
  p.Velocity = 0.05f;
  p.RecZ = 10;
  AppendPick(set, count, p);
  for (const TCase& c : cases) {
    TFreeAsciiFormat f;
    f.Separator = 1;
    Tick(f, {kFreeDepths, kFreeElevations});
    f.UsePickVelocities = c.pickVelocities;
    f.UseTraceHeaderElevations = c.pickElevations;
    f.ElevationReferenceEdit = c.reference;
    bool bad = false;
    EXPECT_EQ(FreeAsciiPickLine(f, set, 1, "", 0.1f, 0, bad),
              FixedField(c.depth, 12, 3) + " " + FixedField(c.elevation, 12, 3))
        << c.reference;
  }
  // A reference level that is no number stops the export, nothing written.
  Tick(FreeAsciiFormat, {kFreeElevations});
  // With the trace header elevations off, the level has to come from the reference text.
  FreeAsciiFormat.UseTraceHeaderElevations = false;
  FreeAsciiFormat.ElevationReferenceEdit = "ten";
  bool error = false;
  ExportPicksAscii(count, set, error, "BAD", "", TAsciiColumnOptions{}, kFreeAsciiFormatExport);
  EXPECT_TRUE(error);
  EXPECT_EQ(Dialogs::LastText(), "'ten' is not a valid floating point value");
  EXPECT_FALSE(std::filesystem::exists(dir.file("ASCII/BAD.PCK")));
}

TEST_F(FreeFormat, TraceNumbersAloneGiveDistancesAndDepthsGiveTimes) {
  Tick(FreeAsciiFormat, {kFreeTraceNumber, kFreeDepths});
  SaveFreeAsciiFormat(FreeAsciiFormat, FreeAsciiFormatFile());
  // The two lines use a blank and a comma, though the saved layout has the default separator: the
  // reader takes either.
  testsupport::WriteText(dir.file("t.pck"), "5 2.0\n9,1.5\n");
  ASSERT_TRUE(Read(dir.file("t.pck")));
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_DOUBLE_EQ(+PickAt(PickSets.ActualPicks, 1).Distance, 2.0); // (5 - 1) x 0.5
  EXPECT_DOUBLE_EQ(+PickAt(PickSets.ActualPicks, 2).Distance, 4.0);
  // The file has no velocity column, so the plot velocity turns the depth into a time of 40. The
  // tolerance is there because that velocity is a float and not exactly 0.1.
  EXPECT_NEAR(+PickAt(PickSets.ActualPicks, 1).Time, 2 * 2.0 / 0.1, 1e-4); // depth / plot velocity
  // The text lines carry no units; the dimension comes from the profile header.
  EXPECT_EQ(PickSetDistanceDimension(PickSets.ActualPicks.LineGraphHeader), "METER");
}

TEST_F(FreeFormat, BadFilesLeaveTheSetOrEndWhereTheyGoWrong) {
  TPickRecord kept{};
  kept.TraceNo = 3;
  kept.Time = 99;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, kept);
  // The time of 99 occurs in none of the files below, so it identifies the pick put in at the
  // start.
  const auto setUnchanged = [&] {
    EXPECT_EQ(PickSets.ActualPickCount, 1);
    EXPECT_EQ(+PickAt(PickSets.ActualPicks, 1).Time, 99.0);
  };
  // No layout saved: the file is not read and the set stays.
  testsupport::WriteText(dir.file("a.pck"), "1 2\n");
  EXPECT_FALSE(Read(dir.file("a.pck")));
  EXPECT_EQ(Dialogs::LastText(), "no columns of the ASCII-free format chosen within the pick save menu - " +
                                     dir.file("a.pck") + " is not read");
  setUnchanged();
  // A file that cannot be opened.
  Tick(FreeAsciiFormat, {kFreeProfileDistance, kFreeTravelTimes});
  SaveFreeAsciiFormat(FreeAsciiFormat, FreeAsciiFormatFile());
  EXPECT_FALSE(Read(dir.file("none.pck")));
  EXPECT_EQ(Dialogs::LastText(), "error during opening ASCII pick file " + dir.file("none.pck"));
  setUnchanged();
  // One value too many on the first line: one warning, values by position;
  // a value that is no number ends the file there.
  Dialogs::Reset();
  // The columns are distance and time. The surplus 7 is dropped and its line still gives a pick;
  // the "x" ends the reading, so the sound line after it is not read either. Two picks are left,
  // and they replace the one kept so far.
  testsupport::WriteText(dir.file("b.pck"), "1.5 20 7\n2.5 30\n3.5 x\n4.5 50\n");
  EXPECT_TRUE(Read(dir.file("b.pck")));
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), "number of parameters within one line of ASCII-pck file does not coincide "
                                 "with actual settings within the pick save menu");
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_DOUBLE_EQ(+PickAt(PickSets.ActualPicks, 2).Time, 30.0);
  EXPECT_EQ(+PickAt(PickSets.ActualPicks, 2).TraceNo, 6); // round(2.5 / 0.5) + 1
  // Too few values: a mismatch too; appending keeps what was there.
  Dialogs::Reset();
  testsupport::WriteText(dir.file("c.pck"), "7.5\n");
  EXPECT_TRUE(Read(dir.file("c.pck"), false));
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
  // The two picks of the file before plus one from the short line, which counts although its time
  // is missing.
  EXPECT_EQ(PickSets.ActualPickCount, 3);
}

} // namespace
