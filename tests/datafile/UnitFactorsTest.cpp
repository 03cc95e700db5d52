/*
 * Checks unit conversions, axis texts and plot ranges against fixed expected values. The functions
 * under test take much of their input from global structures, so a test fills Header, Settings,
 * PlotSettings or ProfileRange, makes the call and compares what comes back. Results arrive
 * through reference parameters, return values or the globals themselves, which is why outputs are
 * often preset to a marker first. The range tests extend the same fixture with a temporary folder
 * for trace files; there window 1 has to be computed before window 2, because window 2 can take
 * over its range.
 */
#include "datafile/UnitFactors.h"

#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "model/DisplayWindows.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// 0xB5 is the micro sign in Latin-1 and Windows-1252, so the string is two bytes long, not three
// as in UTF-8. The escape ends before the s, which is no hex digit.
const std::string kMicro = "\xB5s";

class UnitFactorsTest : public ::testing::Test {
protected:
  // The globals outlive a single test. Without fresh values a language or split flag left by one
  // test would change the texts and ranges of the next.
  void SetUp() override {
    Header = THeaderGlobals{};
    Settings = TSettings{};
    PlotSettings = TPlotSettings{};
    DisplayWindows = TDisplayWindows{};
    ProfileRange = TProfileRangeGlobals{};
    HeaderState = THeaderState{};
    platform::Dialogs::Reset();
  }
  void TearDown() override { platform::Dialogs::Reset(); }
  void Units(const std::string& time, const std::string& dist) {
    Header.TimeDimension = time;
    Header.DistanceDimension = dist;
  }
};

TEST_F(UnitFactorsTest, VelocityFactorsFollowTheHeaderUnits) {
  struct Case {
    const char* Time;
    const char* Dist;
    // Expected result for the flag true. In the time rows it is distance units per metre or foot
    // divided by TimePerBase: ms with INCH gives 12 / 1000 = 0.012, ps with CM gives 100 / 1000 =
    // 0.1. Where both axes are lengths it stays 1, even for CM.
    float Factor;
    float TimePerBase;
    const char* Velocity;
    const char* Frequency;
  };
  const Case cases[] = {
      {"ns", "METER", 1.0f, 1.0f, "m/ns", "MHZ"},
      {"NSEK", "CM", 100.0f, 1.0f, "m/ns", "MHZ"},
      {"ns", "INCH", 12.0f, 1.0f, "ft/ns", "MHZ"},
      {"ms", "INCH", 0.012f, 1000.0f, "ft/s", "HZ"},
      {"MSEC", "MM", 1.0f, 1000.0f, "m/s", "HZ"},
      {"ms", "TRACENR.", 0.001f, 1000.0f, "m/s", "HZ"}, // unlisted: the metre entry
      {"ps", "CM", 0.1f, 1000.0f, "m/ns", "GHZ"},
      {"\xB5s", "FOOT", 0.000001f, 1000000.0f, "ft/s", "KHZ"},
      {"\xB5s", "CM", 0.0001f, 1000000.0f, "m/s", "KHZ"},
      {"HZ", "1/CM", 0.01f, 1.0f, "m/s", "HZ"},
      {"HZ", "1/INCH", 0.083333336f, 1.0f, "ft/s", "HZ"},
      {"HZ", "METER", 1.0f, 1.0f, "m/s", "HZ"},
      {"MHZ", "1/INCH", 83.333336f, 1.0f, "ft/ns", "MHZ"},
      {"MHZ", "1/METER", 1000.0f, 1.0f, "m/ns", "MHZ"},
      {"METER", "METER", 1.0f, 1.0f, "m/s", "1/km"},
      {"CM", "CM", 1.0f, 1.0f, "m/s", "10/m"},
      {"INCH", "INCH", 1.0f, 1.0f, "m/s", "0.3/km"},
      {"FOOT", "FOOT", 1.0f, 1.0f, "m/s", "25/m"},
      {"NS", "METER", 1.0f, 1.0f, "unchanged", "unchanged"}, // case matters
      {"KM", "KM", 1.0f, 1.0f, "m/s", "unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Time) + " " + c.Dist);
    Units(c.Time, c.Dist);
    // The call also writes this global, so the marker is put back for each row. The NS row expects
    // both markers to survive: a unit that is not recognised leaves the texts alone.
    Header.FrequencyDimension = "unchanged";
    std::string velocity = "unchanged";
    // No row expects -5, so the rows that expect 1 prove that both numbers are written even for
    // units without a conversion.
    float factor = -5, perBase = -5;
    GetVelocityUnitFactor(factor, perBase, velocity, true);
    // The comparison is exact, so the literals in the table must round to the very float the
    // function computes, as 0.083333336f does for 1/12.
    EXPECT_EQ(factor, c.Factor);
    EXPECT_EQ(perBase, c.TimePerBase);
    EXPECT_EQ(velocity, c.Velocity);
    EXPECT_EQ(Header.FrequencyDimension, c.Frequency);
    // With the flag false the same units give the reciprocal. It must match the float division bit
    // for bit.
    GetVelocityUnitFactor(factor, perBase, velocity, false);
    EXPECT_EQ(factor, 1.0f / c.Factor);
  }
  Units("ms", "INCH");
  float factor = 0, perBase = 0;
  std::string velocity;
  GetVelocityUnitFactor(factor, perBase, velocity, false);
  // 1000 ms per second / 12 inches per foot = 83.3333. The tolerance allows for the rounding of
  // 0.012 to float.
  EXPECT_NEAR(factor, 83.333333, 1e-4);
}

TEST_F(UnitFactorsTest, SlownessFactorsWriteTheSlownessUnit) {
  struct Case {
    const char* Time;
    const char* Dist;
    // The time rows follow the same quotient as the velocity: MM with microseconds gives 1000 /
    // 1000000 = 0.001, and INCH with ns gives 12 / 1.
    float Factor;
    const char* Unit;
  };
  for (const Case c : {Case{"ms", "METER", 0.001f, "s/m"}, Case{"ms", "FOOT", 0.001f, "s/ft"},
                       Case{"HZ", "1/FOOT", 1.0f, "s/ft"}, Case{"\xB5s", "MM", 0.001f, "s/m"},
                       Case{"ns", "INCH", 12.0f, "ns/ft"}, Case{"ps", "METER", 0.001f, "ns/m"},
                       Case{"MHZ", "1/MM", 1.0f, "ns/m"}, Case{"METER", "METER", 1.0f, "m/ns"}}) {
    SCOPED_TRACE(std::string(c.Time) + " " + c.Dist);
    Units(c.Time, c.Dist);
    // The unit text is returned in this setting, not in a parameter. Presetting it in each row
    // shows that two length axes leave it as it was, while the other rows replace it.
    Settings.VelocityDimension = "m/ns";
    float factor = 0, perBase = 0;
    GetSlownessUnitFactor(factor, perBase, true);
    EXPECT_EQ(factor, c.Factor);
    EXPECT_EQ(Settings.VelocityDimension, c.Unit);
    GetSlownessUnitFactor(factor, perBase, false);
    EXPECT_EQ(factor, 1.0f / c.Factor);
  }
}

TEST_F(UnitFactorsTest, SingleUnitFactors) {
  struct Case {
    const char* Dist;
    float PerMeter;
    // Counted per foot for INCH and FOOT and per metre for the others, so the two columns differ
    // just for the foot units: 39.370079 inches per metre, but 12 per foot.
    float PerBase;
  };
  for (const Case c : {Case{"MM", 1000, 1000}, Case{"CM", 100, 100}, Case{"INCH", 39.370079f, 12},
                       Case{"FOOT", 3.2808399f, 1}, Case{"METER", 1, 1}, Case{"TRACENR.", 1, 1}}) {
    Header.DistanceDimension = c.Dist;
    EXPECT_EQ(GetDistanceUnitsPerMeter(), c.PerMeter) << c.Dist;
    EXPECT_EQ(GetDistanceUnitsPerBaseUnit(), c.PerBase) << c.Dist;
  }
  struct TimeCase {
    std::string Time;
    float PerBase;
    // Differs from 1 for microseconds and ps, the two units expected to give 0.001.
    float SubUnit;
    float Frequency;
  };
  for (const TimeCase& c :
       {TimeCase{"ms", 1000, 1, 1}, TimeCase{"MSEK", 1000, 1, 1}, TimeCase{kMicro, 1e6f, 0.001f, 0.001f},
        TimeCase{"ps", 1000, 0.001f, 1}, TimeCase{"ns", 1, 1, 1000}, TimeCase{"NSEC", 1, 1, 1000},
        TimeCase{"METER", 1, 1, 1}}) {
    Header.TimeDimension = c.Time;
    float f = 0;
    GetTimeUnitsPerBaseUnit(f);
    EXPECT_EQ(f, c.PerBase) << c.Time;
    EXPECT_EQ(GetSubUnitTimeFactor(), c.SubUnit) << c.Time;
    EXPECT_EQ(GetFrequencyUnitFactor(), c.Frequency) << c.Time;
    // Asked again for each time unit to show that this factor stays the same across the rows.
    EXPECT_EQ(GetFrequencyScaleFactor(), 1000.0f);
  }
}

TEST_F(UnitFactorsTest, ReductionVelocityText) {
  Settings.PlotVelocity = 0.1f;
  Settings.VelocityDimension = "m/ns";
  std::string title = "TIME [ns]";
  AppendReductionVelocityText(title);
  // The float 0.1f must appear as 0.1, without the digits of its binary rounding, and 1500 below
  // without a decimal point.
  EXPECT_EQ(title, "TIME [ns] at Vred=0.1[m/ns]");
  Settings.AxisLanguage = 1;
  Settings.PlotVelocity = 1500;
  Settings.VelocityDimension = "m/s";
  title = "ZEIT [ms]";
  AppendReductionVelocityText(title);
  EXPECT_EQ(title, "ZEIT [ms] mit Vred=1500[m/s]");
  Settings.AxisLanguage = 2;
  // The title is not set again, so equality with the previous text shows that language 2 appends
  // nothing.
  AppendReductionVelocityText(title);
  EXPECT_EQ(title, "ZEIT [ms] mit Vred=1500[m/s]");
}

TEST_F(UnitFactorsTest, DepthAxisTitles) {
  Header.DistanceDimension = "METER";
  Settings.PlotVelocity = 0.1f;
  Settings.VelocityDimension = "m/ns";
  // The folder and the lower case matter: the titles are expected to show only the part after the
  // last separator, in capitals.
  PlotSettings.DepthAxisVelocityFile = "/p/ROHDATA/model.vel";
  struct Case {
    int Language;
    bool WithVelocity;
    int AxisKind;
    // The elevation word needs Elevation and Enabled set, Rotated clear and axis kind 1; one row
    // breaks each of the last three conditions and falls back to DEPTH. ShowVelocity counts for a
    // user title alone, since the built-in titles carry the velocity with it false. NonLinear
    // swaps the velocity for the file name.
    bool Elevation, Enabled, Rotated, NonLinear, User, ShowVelocity;
    const char* Expected;
  };
  const Case cases[] = {
      {1, false, 1, false, true, false, false, false, false, "TIEFE [METER]"},
      {0, false, 1, false, true, false, false, false, false, "DEPTH [METER]"},
      {0, true, 1, false, true, false, false, false, false, "DEPTH [METER] at v=0.1[m/ns]"},
      {1, true, 1, false, true, false, false, false, false, "TIEFE [METER] mit v=0.1[m/ns]"},
      {0, true, 1, false, true, false, true, false, false, "DEPTH [METER] based on MODEL.VEL"},
      {1, true, 1, false, true, false, true, false, false, "TIEFE [METER] mit MODEL.VEL"},
      {0, false, 1, true, true, false, false, false, false, "ELEVATION [METER]"},
      {1, false, 1, true, true, false, false, false, false, "H\xD6HE [METER]"},
      {0, false, 2, true, true, false, false, false, false, "DEPTH [METER]"},
      {0, false, 1, true, false, false, false, false, false, "DEPTH [METER]"},
      {0, false, 1, true, true, true, false, false, false, "DEPTH [METER]"},
      {2, true, 1, false, true, false, false, false, false, "old"},
      {0, true, 1, false, true, false, false, true, true, "MY DEPTH at v=0.1[m/ns]"},
      {1, true, 1, false, true, false, true, true, true, "MY DEPTH mit MODEL.VEL"},
      {0, true, 1, false, true, false, false, true, false, "MY DEPTH"},
      {0, false, 1, false, true, false, false, true, true, "MY DEPTH"},
      {2, true, 1, false, true, false, false, true, true, "MY DEPTH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    Settings.AxisLanguage = c.Language;
    PlotSettings.ElevationAxis = c.Elevation;
    PlotSettings.ElevationAxisEnabled = c.Enabled;
    PlotSettings.Rotate90Degree = c.Rotated;
    PlotSettings.NonLinearDepthAxis = c.NonLinear;
    PlotSettings.UserDepthAxisName = c.User;
    PlotSettings.DepthAxisShowVelocity = c.ShowVelocity;
    PlotSettings.DepthAxisEdit = "MY DEPTH";
    // Language 2 has no built-in title, so this text must survive there. A user title still
    // replaces it in that language, but gets no velocity text.
    std::string title = "old";
    BuildDepthAxisTitle(title, c.WithVelocity, c.AxisKind);
    EXPECT_EQ(title, c.Expected);
  }

  // A time slice shows its y title on the depth axis, unless the user named it.
  Header.DataTypeName = "timeslice";
  Header.YAxisName = "Y-DISTANCE [METER]";
  PlotSettings.UserDepthAxisName = false;
  std::string title;
  // Language 2 is still set from the last table row, and a velocity is asked for. The y title
  // appears all the same and without a velocity, so neither setting affects this case.
  BuildDepthAxisTitle(title, true, 1);
  EXPECT_EQ(title, "Y-DISTANCE [METER]");
  PlotSettings.UserDepthAxisName = true;
  BuildDepthAxisTitle(title, false, 1);
  EXPECT_EQ(title, "MY DEPTH");
}

TEST_F(UnitFactorsTest, DepthAxisNameFollowsTheHeader) {
  Settings.AxisLanguage = 0;
  Settings.PlotVelocity = 0.1f;
  Settings.VelocityDimension = "m/ns";
  Units("ns", "METER");
  RebuildDepthAxisName();
  EXPECT_EQ(Header.DepthAxisName, "DEPTH [METER] at v=0.1[m/ns]");
  // With a length as the time unit the axis already shows depth, so the velocity text has to
  // disappear when the name is rebuilt.
  Units("METER", "METER");
  RebuildDepthAxisName();
  EXPECT_EQ(Header.DepthAxisName, "DEPTH [METER]");
}

TEST_F(UnitFactorsTest, NameAfterLastSeparator) {
  // One string serves all paths, so the empty results also prove that the previous name is
  // cleared. Both kinds of slash count as separators.
  std::string name = "x";
  for (const auto& [path, expected] :
       std::initializer_list<std::pair<const char*, const char*>>{{"C:\\proj\\Line1.dat", "Line1.dat"},
                                                                  {"/proj/PROCDATA/Line1.05T", "Line1.05T"},
                                                                  {"plain", "plain"},
                                                                  {"", ""},
                                                                  {"dir\\", ""}}) {
    ExtractNameAfterLastBackslash(path, name);
    EXPECT_EQ(name, expected) << path;
  }
}

class PlotRangeTest : public UnitFactorsTest {
protected:
  // Describes a profile through the globals alone, without a file. The end is the position of the
  // last trace, so 101 traces at 0.5 from 0 end at 50. For 0 traces it falls one increment before
  // the start, and the caller has to set it afterwards.
  void Profile(int traces, double start, float increment, double startTime, float timeRange) {
    Header.TraceCount = traces;
    Header.TraceIncrement = increment;
    ProfileRange.ProfileStart = start;
    ProfileRange.ProfileEnd = start + (traces - 1) * static_cast<double>(increment);
    Header.StartTime = startTime;
    Header.TimeRange = timeRange;
  }
  testsupport::TempDir dir;
};

TEST_F(PlotRangeTest, WholeProfileWithHalfATraceSpacingEachSide) {
  Profile(101, 0, 0.5f, -2, 100);
  std::string name = "unused";
  SetFullPlotRangeOfWindow(3, name);
  // Half of the increment 0.5 is added on each side, so the outer traces get their full width. The
  // time axis gets no margin: -2 + 100 = 98.
  EXPECT_FLOAT_EQ(DisplayWindows.PlotXMin[3], -0.25f);
  EXPECT_FLOAT_EQ(DisplayWindows.PlotXMax[3], 50.25f);
  EXPECT_EQ(DisplayWindows.PlotYMin[3], -2.0f);
  EXPECT_EQ(DisplayWindows.PlotYMax[3], 98.0f);
  // Only the named window changes; numbers outside 1..12 do nothing.
  EXPECT_EQ(DisplayWindows.PlotXMax[1], 0.0f);
  SetFullPlotRangeOfWindow(0, name);
  SetFullPlotRangeOfWindow(13, name);
  EXPECT_EQ(DisplayWindows.PlotXMax[0], 0.0f);
}

TEST_F(PlotRangeTest, SecondLineSharesOrSplitsTheAxes) {
  std::string name;
  Profile(101, 0, 0.5f, 0, 100);
  // Window 1 has to be filled first, because the overlay below copies its range: -0.25 to 50.25
  // and 0 to 100.
  SetFullPlotRangeOfWindow(1, name);

  // Overlay: window 2 takes window 1's range.
  Profile(11, 100, 1, 0, 10);
  PlotSettings.ShowSecondLine = true;
  // On its own the second profile would run from 99.5 to 110.5 and from 0 to 10. A time range ten
  // times shorter still shares the plot.
  SetFullPlotRangeOfWindow(2, name);
  EXPECT_FALSE(DisplayWindows.VerticalSplit);
  EXPECT_FLOAT_EQ(DisplayWindows.PlotXMin[2], -0.25f);
  EXPECT_EQ(DisplayWindows.PlotYMax[2], 100.0f);

  // A time range 20000 times shorter cannot share the plot.
  Profile(101, 0, 0.5f, 0, 0.005f);
  SetFullPlotRangeOfWindow(2, name);
  // The flag is a result here: the call itself switches the split on and then gives window 2 its
  // own range.
  EXPECT_TRUE(DisplayWindows.VerticalSplit);
  EXPECT_EQ(DisplayWindows.PlotYMax[2], 0.005f);

  // Without the overlay flag the split is not switched on, and a split
  // display keeps window 2's own range.
  DisplayWindows.VerticalSplit = false;
  PlotSettings.ShowSecondLine = false;
  SetFullPlotRangeOfWindow(2, name);
  EXPECT_FALSE(DisplayWindows.VerticalSplit);
  EXPECT_EQ(DisplayWindows.PlotYMax[2], 100.0f);
  DisplayWindows.HorizontalSplit = true;
  SetFullPlotRangeOfWindow(2, name);
  EXPECT_EQ(DisplayWindows.PlotYMax[2], 0.005f);
  DisplayWindows.HorizontalSplit = false;
  // More than two displayed lines have the same effect as a split, even with both split flags off.
  DisplayWindows.DisplayedLineCount = 3;
  SetFullPlotRangeOfWindow(2, name);
  EXPECT_EQ(DisplayWindows.PlotYMax[2], 0.005f);
}

// A format-2 data file of four-sample traces with the given header distances.
void WriteDataFile(const std::string& name, const std::vector<double>& distances) {
  // These two header fields stay set after the call, so the globals describe the record layout of
  // the file just written.
  Header.DataFormatCode = 2;
  Header.SamplesPerTrace = 4;
  // Two bytes per sample plus a trace header of 156 bytes, 164 in all. Records follow each other
  // from byte 0, and the distance is a double at byte 46 of each.
  const std::size_t length = 2 * 4 + 156;
  std::vector<unsigned char> bytes(length * distances.size(), 0);
  for (std::size_t k = 0; k < distances.size(); ++k)
    PutField<double>(bytes.data(), k * length + 46, distances[k]);
  testsupport::WriteAllBytes(name, bytes);
}

TEST_F(PlotRangeTest, TraceHeaderDistances) {
  PlotSettings.UseTraceHeaderDistances = true;
  std::string name = dir.file("L.DAT");
  // The smallest distance is in the second trace, so the range must come from the minimum and
  // maximum and not from the first and last trace.
  WriteDataFile(name, {12, 10, 16});
  Profile(3, 100, 1, 0, 10);
  SetFullPlotRangeOfWindow(1, name);
  // Nothing in the test sets this count; the call fills it in from the file.
  EXPECT_EQ(HeaderState.SavedTraces, 3);
  // h = (16 - 10) / 3 traces = 2.
  EXPECT_FLOAT_EQ(DisplayWindows.PlotXMin[1], 9.0f);
  EXPECT_FLOAT_EQ(DisplayWindows.PlotXMax[1], 17.0f);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());

  // All distances 0: the header distances are switched off, and the profile
  // range is used with the same half spacing.
  WriteDataFile(name, {0, 0, 0});
  SetFullPlotRangeOfWindow(1, name);
  EXPECT_FALSE(PlotSettings.UseTraceHeaderDistances);
  EXPECT_EQ(platform::Dialogs::LastText(), "all traceheader distancies 0 - reset");
  // The spacing is the range divided by the trace count, (102 - 100) / 3, and half of it is 1/3.
  // Half the trace increment would give 0.5.
  EXPECT_FLOAT_EQ(DisplayWindows.PlotXMin[1], 100 - 1.0f / 3);
  EXPECT_FLOAT_EQ(DisplayWindows.PlotXMax[1], 102 + 1.0f / 3);

  // A file that cannot be read falls back quietly.
  platform::Dialogs::Reset();
  // The zero distances above switched this off, so it must be set again or the missing file would
  // not be tried.
  PlotSettings.UseTraceHeaderDistances = true;
  std::string missing = dir.file("MISSING.DAT");
  SetFullPlotRangeOfWindow(1, missing);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  EXPECT_FLOAT_EQ(DisplayWindows.PlotXMin[1], 100 - 1.0f / 3);

  // No traces: no half spacing.
  Profile(0, 5, 1, 0, 10);
  // Profile puts the end at 4 for zero traces, so it is moved to the start. With an empty range
  // and no traces to divide by, both limits must be exactly 5.
  ProfileRange.ProfileEnd = 5;
  SetFullPlotRangeOfWindow(1, missing);
  EXPECT_EQ(DisplayWindows.PlotXMin[1], 5.0f);
  EXPECT_EQ(DisplayWindows.PlotXMax[1], 5.0f);
}

} // namespace
