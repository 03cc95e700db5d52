/*
 * Turns the unit names of the current header into conversion factors and axis texts, and sets the
 * full plot range of a display window. The velocity and slowness factors come from one table, with
 * the row picked by Header.TimeDimension and the column by Header.DistanceDimension. Both lookups
 * also update Header.FrequencyDimension, and the slowness lookup writes
 * Settings.VelocityDimension, which the axis titles print, so units should be settled before
 * titles are built. Window 1 must have its range before window 2, which is compared with it and
 * may take it over.
 */
#include "datafile/UnitFactors.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "model/DisplayWindows.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Ansi.h"
#include "platform/FloatText.h"

#include <array>
#include <initializer_list>

namespace {

const std::string kMicroSeconds = platform::kMicroSecondsText;

bool OneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// One row of the unit table: the header time units it covers, the factors
// for the five distance units (metre, cm, mm, inch, foot; or their inverses
// for frequency-domain data) and the texts of the display units.
struct TUnitRow {
  // Header time units in one second or nanosecond of the velocity text: 1000 for ms with m/s, 1000
  // for ps with m/ns. The frequency rows hold 1.
  float TimeUnitsPerBase;
  // In the time rows this is the number of header distance units per metre or foot, divided by
  // TimeUnitsPerBase. For ms and CM that is 100 / 1000 = 0.1, for ms and INCH 12 / 1000 = 0.012.
  std::array<float, 5> Factors;
  bool InverseDistances;
  const char* MetricVelocity;
  const char* FootVelocity;
  const char* MetricSlowness;
  const char* FootSlowness;
  const char* Frequency;
};

// Rows in table order: ms, HZ, µs, ns, ps, MHZ.
const std::array<TUnitRow, 6> kRows = {{
    {1000.0f, {0.001f, 0.1f, 1.0f, 0.012f, 0.001f}, false, "m/s", "ft/s", "s/m", "s/ft", "HZ"},
    {1.0f, {1.0f, 0.01f, 0.001f, 0.083333336f, 1.0f}, true, "m/s", "ft/s", "s/m", "s/ft", "HZ"},
    {1000000.0f,
     {0.000001f, 0.0001f, 0.001f, 0.000012f, 0.000001f},
     false,
     "m/s",
     "ft/s",
     "s/m",
     "s/ft",
     "KHZ"},
    {1.0f, {1.0f, 100.0f, 1000.0f, 12.0f, 1.0f}, false, "m/ns", "ft/ns", "ns/m", "ns/ft", "MHZ"},
    {1000.0f, {0.001f, 0.1f, 1.0f, 0.012f, 0.001f}, false, "m/ns", "ft/ns", "ns/m", "ns/ft", "GHZ"},
    {1.0f, {1000.0f, 10.0f, 1.0f, 83.333336f, 1000.0f}, true, "m/ns", "ft/ns", "ns/m", "ns/ft", "MHZ"},
}};

// The match is exact, including case. A null result means the vertical axis is not a listed time
// or frequency unit, as with depth data, and callers then keep their default factor of 1.
const TUnitRow* RowOfTimeDimension(const std::string& t) {
  if (OneOf(t, {"ms", "MSEK", "MSEC"})) return &kRows[0];
  if (t == "HZ") return &kRows[1];
  if (t == kMicroSeconds) return &kRows[2];
  if (OneOf(t, {"ns", "NSEK", "NSEC"})) return &kRows[3];
  if (t == "ps") return &kRows[4];
  if (t == "MHZ") return &kRows[5];
  return nullptr;
}

// Index 0..4 of the distance unit in a row, -1 when it is not listed.
int DistanceIndex(const std::string& dist, bool inverse) {
  // The order must match the columns of Factors, and inch and foot must stay at 3 and 4, where
  // RowFactor recognises them as foot-based.
  static const std::array<const char*, 5> kPlain = {"METER", "CM", "MM", "INCH", "FOOT"};
  static const std::array<const char*, 5> kInverse = {"1/METER", "1/CM", "1/MM", "1/INCH", "1/FOOT"};
  const auto& names = inverse ? kInverse : kPlain;
  for (int i = 0; i < 5; ++i)
    if (dist == names[i]) return i;
  return -1;
}

// The factor of the row for the header's distance unit; an unlisted unit
// takes the metre entry. footBased tells whether the foot-based texts apply.
float RowFactor(const TUnitRow& row, bool& footBased) {
  const int k = DistanceIndex(Header.DistanceDimension, row.InverseDistances);
  footBased = k == 3 || k == 4;
  return row.Factors[k < 0 ? 0 : k];
}

// Frequency text of depth data, by the distance unit; empty when unlisted.
std::string DepthDataFrequency(const std::string& dist) {
  if (dist == "METER") return "1/km";
  if (dist == "CM") return "10/m";
  if (dist == "MM") return "1/m";
  if (dist == "INCH") return "0.3/km";
  if (dist == "FOOT") return "25/m";
  return "";
}

void InvertUnlessHeaderFromDisplay(float& factor, bool headerFromDisplay) {
  // With headerFromDisplay the table factor takes a display value to header units; otherwise its
  // reciprocal goes the other way. The zero test avoids a division by zero.
  if (!headerFromDisplay && factor != 0) factor = 1.0f / factor;
}

std::string PlotVelocityText() { return platform::FormatGeneral(Settings.PlotVelocity, 7).substr(0, 20); }

bool English() { return Settings.AxisLanguage == 0; }
bool German() { return Settings.AxisLanguage == 1; }

// Anything but English gets the German wording, so callers check the language first. lead goes
// between title and suffix: "DEPTH [METER" with lead "]" and velocity text 0.1 becomes "DEPTH
// [METER] at v=0.1[m/ns]" when the unit is m/ns.
void AppendVelocitySuffix(std::string& title, bool nonLinear, const std::string& lead) {
  const std::string file = ExtractFileNameUpper(PlotSettings.DepthAxisVelocityFile);
  const std::string v = PlotVelocityText();
  const std::string& unit = Settings.VelocityDimension;
  if (nonLinear)
    title += (English() ? lead + " based on " : lead + " mit ") + file;
  else
    title += (English() ? lead + " at v=" : lead + " mit v=") + v + "[" + unit + "]";
}

void BuildUserDepthAxisTitle(std::string& title, bool withVelocity) {
  title = PlotSettings.DepthAxisEdit;
  if (withVelocity && PlotSettings.DepthAxisShowVelocity && (English() || German()))
    AppendVelocitySuffix(title, PlotSettings.NonLinearDepthAxis, "");
}

// With a language other than English or German the title passed in is kept, unless the data is a
// timeslice.
void BuildDefaultDepthAxisTitle(std::string& title, bool withVelocity, int axisKind) {
  const bool elevation = PlotSettings.ElevationAxis && PlotSettings.ElevationAxisEnabled &&
                         !PlotSettings.Rotate90Degree && axisKind == 1;
  if (English() || German()) {
    std::string prefix;
    // The escape \xD6 is the one-byte Latin-1 code of the umlaut O. It ends before the H only
    // because H is not a hexadecimal digit.
    if (elevation)
      prefix = English() ? "ELEVATION [" : "H\xD6HE [";
    else
      prefix = English() ? "DEPTH [" : "TIEFE [";
    // The bracket is still open here; it is closed either by the lead given to
    // AppendVelocitySuffix or by the plain "]".
    title = prefix + Header.DistanceDimension;
    if (withVelocity)
      AppendVelocitySuffix(title, PlotSettings.NonLinearDepthAxis, "]");
    else
      title += "]";
  }
  // Comes last because it replaces whatever was built above, velocity suffix included.
  if (Header.DataTypeName == "timeslice") title = Header.YAxisName;
}

bool IsLengthUnit(const std::string& unit) { return OneOf(unit, {"METER", "CM", "MM", "INCH", "FOOT"}); }

void SetXRangeFromHeaderDistances(int w, std::string& dataFileName) {
  // Must be set before the range is fetched, since GetTraceDistanceRange scans SavedTraces traces.
  HeaderState.SavedTraces = Header.TraceCount;
  double minimum = 0, maximum = 0;
  bool failed = false;
  GetTraceDistanceRange(dataFileName, minimum, maximum, failed);
  if (failed) minimum = ProfileRange.ProfileStart, maximum = ProfileRange.ProfileEnd;
  // Mean trace spacing, used for a margin of half a trace on both sides. Distances 0 to 99 over
  // 100 traces give h = 0.99 and a range of -0.495 to 99.495. Without traces h is 0, which avoids
  // the division.
  const double h = Header.TraceCount > 0 ? (maximum - minimum) / Header.TraceCount : 0.0;
  DisplayWindows.PlotXMin[w] = static_cast<float>(minimum - 0.5 * h);
  DisplayWindows.PlotXMax[w] = static_cast<float>(maximum + 0.5 * h);
}

// Two lines whose ranges differ this much cannot share one plot.
void SplitWhenRangesFarApart() {
  auto& d = DisplayWindows;
  if (d.VerticalSplit || d.HorizontalSplit || !PlotSettings.ShowSecondLine || d.DisplayedLineCount > 2)
    return;
  const float dx1 = d.PlotXMax[1] - d.PlotXMin[1], dy1 = d.PlotYMax[1] - d.PlotYMin[1];
  const float dx2 = d.PlotXMax[2] - d.PlotXMin[2], dy2 = d.PlotYMax[2] - d.PlotYMin[2];
  // Guards the divisions below; written as a negated test, it also returns when a range is NaN.
  if (!(dx1 > 0 && dy1 > 0 && dx2 > 0 && dy2 > 0)) return;
  if (dx1 / dx2 > 10000 || dy1 / dy2 > 10000) d.VerticalSplit = true;
}

} // namespace

// For ms and METER the table gives 0.001: with headerFromDisplay it turns 2000 m/s into 2 m/ms,
// without it the factor is 1000 and leads back. If the time unit is unlisted and differs from the
// distance unit, velocityUnit and the frequency text keep their old values.
void GetVelocityUnitFactor(float& factor, float& timeUnitsPerBase, std::string& velocityUnit,
                           bool headerFromDisplay) {
  factor = 1;
  timeUnitsPerBase = 1;
  if (const TUnitRow* row = RowOfTimeDimension(Header.TimeDimension)) {
    bool foot = false;
    factor = RowFactor(*row, foot);
    timeUnitsPerBase = row->TimeUnitsPerBase;
    velocityUnit = foot ? row->FootVelocity : row->MetricVelocity;
    Header.FrequencyDimension = row->Frequency;
  } else if (Header.TimeDimension == Header.DistanceDimension) {
    velocityUnit = "m/s";
    const std::string freq = DepthDataFrequency(Header.DistanceDimension);
    if (!freq.empty()) Header.FrequencyDimension = freq;
  }
  InvertUnlessHeaderFromDisplay(factor, headerFromDisplay);
}

// Gives the same factor as GetVelocityUnitFactor for a listed time unit; only the unit text
// differs, and it goes to Settings.VelocityDimension instead of a parameter. For an unlisted time
// unit both texts stay as they were.
void GetSlownessUnitFactor(float& factor, float& timeUnitsPerBase, bool headerFromDisplay) {
  factor = 1;
  timeUnitsPerBase = 1;
  if (const TUnitRow* row = RowOfTimeDimension(Header.TimeDimension)) {
    bool foot = false;
    factor = RowFactor(*row, foot);
    timeUnitsPerBase = row->TimeUnitsPerBase;
    Settings.VelocityDimension = foot ? row->FootSlowness : row->MetricSlowness;
    Header.FrequencyDimension = row->Frequency;
  }
  InvertUnlessHeaderFromDisplay(factor, headerFromDisplay);
}

void GetDistanceUnitsPerMeter(float& f) {
  const std::string& d = Header.DistanceDimension;
  f = d == "MM" ? 1000.0f : d == "CM" ? 100.0f : d == "INCH" ? 39.370079f : d == "FOOT" ? 3.28084f : 1.0f;
}
// Unlike GetDistanceUnitsPerMeter, this counts inch and foot against the foot: INCH gives 12 here
// but 39.370079 there, and FOOT gives 1 instead of 3.28084. Unlisted units give 1 in both.
void GetDistanceUnitsPerBaseUnit(float& f) {
  const std::string& d = Header.DistanceDimension;
  f = d == "MM" ? 1000.0f : d == "CM" ? 100.0f : d == "INCH" ? 12.0f : 1.0f;
}
// The base is the second for ms and microseconds and the nanosecond for ps, as in the unit table.
// Every other unit, including ns and the frequency units, gives 1.
void GetTimeUnitsPerBaseUnit(float& f) {
  const std::string& t = Header.TimeDimension;
  if (OneOf(t, {"ms", "MSEK", "MSEC"}))
    f = 1000.0f;
  else if (t == kMicroSeconds)
    f = 1000000.0f;
  else if (t == "ps")
    f = 1000.0f;
  else
    f = 1.0f;
}
void GetSubUnitTimeFactor(float& f) {
  const std::string& t = Header.TimeDimension;
  // One thousandth leads to the next larger unit: 500 ps are 0.5 ns.
  f = (t == kMicroSeconds || t == "ps") ? 0.001f : 1.0f;
}
void GetFrequencyUnitFactor(float& f) {
  const std::string& t = Header.TimeDimension;
  if (OneOf(t, {"ns", "NSEK", "NSEC"}))
    f = 1000.0f;
  else if (t == kMicroSeconds)
    f = 0.001f;
  else
    f = 1.0f;
}
void GetFrequencyScaleFactor(float& f) { f = 1000.0f; }

float GetDistanceUnitsPerMeter() {
  float f = 1;
  GetDistanceUnitsPerMeter(f);
  return f;
}
float GetDistanceUnitsPerBaseUnit() {
  float f = 1;
  GetDistanceUnitsPerBaseUnit(f);
  return f;
}
float GetTimeUnitsPerBaseUnit() {
  float f = 1;
  GetTimeUnitsPerBaseUnit(f);
  return f;
}
float GetSubUnitTimeFactor() {
  float f = 1;
  GetSubUnitTimeFactor(f);
  return f;
}
float GetFrequencyUnitFactor() {
  float f = 1;
  GetFrequencyUnitFactor(f);
  return f;
}
float GetFrequencyScaleFactor() {
  float f = 1;
  GetFrequencyScaleFactor(f);
  return f;
}

void AppendReductionVelocityText(std::string& title) {
  const std::string tail = PlotVelocityText() + "[" + Settings.VelocityDimension + "]";
  if (English())
    title += " at Vred=" + tail;
  else if (German())
    title += " mit Vred=" + tail;
}

void BuildDepthAxisTitle(std::string& title, bool withVelocity, int axisKind) {
  if (PlotSettings.UserDepthAxisName)
    BuildUserDepthAxisTitle(title, withVelocity);
  else
    BuildDefaultDepthAxisTitle(title, withVelocity, axisKind);
}

// A time axis gets the velocity it was converted with; depth data is
// already in length units.
void RebuildDepthAxisName() {
  BuildDepthAxisTitle(Header.DepthAxisName, !IsLengthUnit(Header.TimeDimension), 1);
}

// Names handed in here may come from files written on Windows, so both
// separators end a folder part.
void ExtractNameAfterLastBackslash(const std::string& path, std::string& name) {
  // A path that ends in a separator gives an empty name, and one without a separator is returned
  // whole.
  const auto cut = path.find_last_of("\\/");
  name = cut == std::string::npos ? path : path.substr(cut + 1);
}

void SetFullPlotRangeOfWindow(int w, std::string& dataFileName) {
  if (!IsDisplayWindowNumber(w)) return;
  auto& d = DisplayWindows;
  if (PlotSettings.UseTraceHeaderDistances) {
    SetXRangeFromHeaderDistances(w, dataFileName);
  } else {
    // Half a trace increment is added at both ends so that the outer traces get their full width:
    // a profile from 0 to 10 with increment 0.5 is plotted from -0.25 to 10.25.
    d.PlotXMin[w] = static_cast<float>(ProfileRange.ProfileStart - 0.5 * Header.TraceIncrement);
    d.PlotXMax[w] = static_cast<float>(ProfileRange.ProfileEnd + 0.5 * Header.TraceIncrement);
  }
  d.PlotYMin[w] = static_cast<float>(Header.StartTime);
  d.PlotYMax[w] = static_cast<float>(Header.StartTime + Header.TimeRange);
  if (w != 2) return;
  // Needs the own range of window 2 computed above, and must run before that range is replaced
  // below.
  SplitWhenRangesFarApart();
  // Tested after the call above because that may just have set VerticalSplit. When the two lines
  // still share one plot, window 2 takes the range of window 1 so that both are drawn to the same
  // scale.
  if (!d.VerticalSplit && !d.HorizontalSplit && d.DisplayedLineCount <= 2) {
    d.PlotXMin[2] = d.PlotXMin[1], d.PlotXMax[2] = d.PlotXMax[1];
    d.PlotYMin[2] = d.PlotYMin[1], d.PlotYMax[2] = d.PlotYMax[1];
  }
}
