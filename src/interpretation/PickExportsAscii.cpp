/*
 * Turns picks into lines of text and writes them to a file in the column, difference, tomography
 * or free format. ExportPicksAscii serves one pick set with its data file,
 * ExportSeveralPickFilesAscii first merges several pick files; both hand over to WriteAsciiExport
 * with a function that names the data file of a pick. There the coordinates come from the trace
 * headers or from the picks themselves, depending on format and options, and one line function per
 * format builds the text. The decimal separator is global and is switched to a point while the
 * lines are built, so every way out of that stretch must restore it.
 */
#include "interpretation/PickExportsAscii.h"

#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickFreeFormat.h"
#include "interpretation/PickReading.h"
#include "base/ValueAndTimeRoutines.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/PlotWindowState.h"
#include "platform/BinaryFile.h"
#include "platform/Rounding.h"
#include "signal/Polarization.h"
#include <memory>
#include "interpretation/PickOperations.h"
#include "interpretation/PickSaveDialog.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <vector>

namespace {

// Pads on the left but does not cut: 42 in width 6 gets four blanks, while 1234567 keeps its seven
// characters and pushes the rest of the line to the right.
std::string IntField(std::int64_t value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

// Parallel arrays in which entry k belongs to trace k + 1. All six need the same length, as
// TraceCoordinates tests the first one alone.
struct TCoordinateColumns {
  std::vector<double> sx, sy, sz, rx, ry, rz;
};

// Coordinates of the pick's trace, 0 for a trace outside the profile.
std::array<double, 6> TraceCoordinates(const TCoordinateColumns& c, std::int32_t trace) {
  // Computed in 64 bits so that the smallest 32-bit trace number does not overflow. Arrays that
  // were not filled give zeros in the same way as a foreign trace.
  const std::int64_t k = static_cast<std::int64_t>(trace) - 1;
  if (k < 0 || k >= static_cast<std::int64_t>(c.sx.size())) return {};
  const auto i = static_cast<std::size_t>(k);
  return {c.sx[i], c.sy[i], c.sz[i], c.rx[i], c.ry[i], c.rz[i]};
}

// The too-narrow test of the pick places on the first exported pick.
bool TooWide(const std::array<double, 6>& xyz) {
  const int w = Settings.PickPlaces, d = Settings.PickDecimalPlaces;
  for (double v : xyz) {
    const float f = static_cast<float>(v);
    const double digits = f == 0 ? 0.0 : std::trunc(std::log10(std::abs(f)));
    // With 10 places and 3 decimals the limit is 4: 9999 passes, 10000 does not. Two characters
    // stay free for a sign and a blank.
    if (digits >= w - d - 3) return true;
  }
  return false;
}

// What the pick's trace tells a line: its coordinates, time of collection
// and polarisation angle.
struct TTraceValues {
  // Shot x, y, z in 0..2, receiver x, y, z in 3..5; the line functions address them by these
  // indices.
  std::array<double, 6> Xyz{};
  std::array<std::int32_t, 5> Collected{}; // days, hours, minutes, seconds, hundredths
  double Angle = 0;
};

std::string ColumnsLine(const TPickRecord& p, const TTraceValues& tv, const std::string& dataName, double v,
                        const TAsciiColumnOptions& o) {
  const int w = Settings.PickPlaces, d = Settings.PickDecimalPlaces;
  double position = p.Distance, cross = ProfileRange.ProfileCrossStart;
  if (o.ExchangeDirAndConst) std::swap(position, cross);
  // Comes after the exchange and overrides it: in this mode the shot coordinates stand in both
  // position columns.
  if (PickSaveControls.PickSaveMode == 1) {
    position = p.ShotX;
    cross = p.ShotY;
  }
  // Half the two-way time multiplied by the velocity: time 40 at velocity 0.1 gives depth 2.
  // Unless the picks' own velocities are chosen, the one value v applies to all lines.
  const double depth = o.CheckDepths ? 0.5 * p.Time * (o.UsePickVelocities ? p.Velocity : v) : 0.0;
  const double a = o.CheckAmplitudes ? p.Amplitude : 0.0f;
  const auto& xyz = tv.Xyz;
  // The coordinate texts; the meridian stripe goes before the northings
  // (latitude on y) or the eastings.
  std::array<std::string, 6> t;
  for (std::size_t k = 0; k < 6; ++k)
    t[k] = platform::FormatFixed(xyz[k], w, d);
  if (o.AddMeridianStripes) {
    const std::string stripe = std::to_string(o.MeridianStripe);
    for (std::size_t k :
         Settings.LatLongStoreCode == 0 ? std::array<std::size_t, 2>{1, 4} : std::array<std::size_t, 2>{0, 3})
      t[k].insert(0, stripe);
  }
  const auto f = [&](double x) { return FixedField(x, w, d); };
  const std::string pc = FixedField(position, 10, 3) + " " + FixedField(cross, 10, 3) + " ";
  const std::string shot = t[0] + " " + t[1] + " " + f(xyz[2]) + " ";
  const std::string receiver = t[3] + " " + t[4] + " " + f(xyz[5]);
  const std::string td = FixedField(p.Time, 12, 6) + " " + FixedField(depth, 10, 4) + " ";
  std::string line;
  if (o.CheckDataFileName) line += dataName + " ";
  if (o.CheckTraceNumber) line += IntField(p.TraceNo, 6) + " ";
  // The first option set in this chain decides the layout and the later ones are then ignored, so
  // the order of the tests is part of the format.
  if (o.SeveralFiles) {
    line += td + f(a) + " " + shot + receiver;
  } else if (o.CheckTimes) {
    line += pc + shot + receiver + " " + td + f(a);
    for (std::int32_t part : tv.Collected)
      line += " " + IntField(part, 3);
  } else if (o.CheckXYZShotReccoordinates) {
    line += pc + shot + receiver + " " + td + FixedField(a, 12, 5);
  } else if (o.CheckXYZReccoordinates) {
    line += pc + receiver + " " + td + FixedField(a, 12, 5);
  } else if (o.CheckAngles) {
    // Returns at once because the code is already in this layout; going on to the end could append
    // it a second time.
    return line + pc + td + FixedField(a, 10, 2) + FixedField(tv.Angle, 10, 2) + IntField(p.Code, 8);
  } else {
    line += pc + td + FixedField(a, 10, 2);
  }
  if (o.CheckPickCodes) line += IntField(p.Code, 8);
  return line;
}

// The tomography and GeoTomCG lines of pick j.
std::string TomographyLine(const TPickRecord& p, std::int32_t j, const std::array<double, 6>& xyz,
                           const TAsciiColumnOptions& o, std::int32_t format) {
  const int w = Settings.PickPlaces, d = Settings.PickDecimalPlaces;
  // Most fields of these formats are joined without a blank, so the columns stay apart only while
  // the values are narrower than w.
  const auto f = [&](double x) { return FixedField(x, w, d); };
  const bool amplitudes = o.TomographyValue == 1;
  // This format begins with the pick number, carries no pick code and takes the time without the
  // sub-unit factor applied further down.
  if (format == kGeoTomFormat) {
    std::string line = IntField(j, 5);
    // Writes x, 0, y for shot and receiver, so that the picks' y takes the place of the vertical
    // coordinate.
    if (o.TomoUseYAsZ)
      line += f(xyz[0]) + f(0) + f(xyz[1]) + f(xyz[3]) + f(0) + f(xyz[4]);
    else
      for (double v : xyz)
        line += f(v);
    return line + (amplitudes ? f(p.Amplitude) : f(p.Time));
  }
  // The factor applies to the time alone; amplitudes are written unscaled in exponent form.
  const double t = p.Time * GetSubUnitTimeFactor();
  std::string line = (amplitudes ? ExponentField(p.Amplitude) : f(t)) + IntField(p.Code, 10);
  // Two dimensions mean x and y of shot and receiver; both z values are dropped.
  if (format == kTomography2DFormat) return line + f(xyz[0]) + f(xyz[1]) + f(xyz[3]) + f(xyz[4]);
  for (double v : xyz)
    line += f(v);
  return line;
}

// The line of pick j against pick j - 1 (pairs 1-2, 3-4, ...).
std::string DifferenceLine(const TPickRecord& p, const TPickRecord& before, const std::array<double, 6>& xyz,
                           double v, const TAsciiColumnOptions& o) {
  const int w = Settings.PickPlaces, d = Settings.PickDecimalPlaces;
  const auto f = [&](double x) { return FixedField(x, w, d); };
  // Differences are absolute, so the order within the pair has no effect on them. Times 40 and 50
  // at v = 0.1 give dt = 10 and a thickness dd of 0.5.
  const float dt = static_cast<float>(std::abs(p.Time - before.Time));
  const float dd = static_cast<float>(0.5 * dt * v);
  const float dx = static_cast<float>(std::abs(p.Distance - before.Distance));
  std::string line =
      f(p.Distance) + f(dx) + f(dd) + f(dt) + f(before.Time) + f(p.Time) + IntField(p.Code, 10);
  // The coordinates are those of the second pick of the pair. If both options are set, the
  // receiver columns win.
  if (o.CheckXYZReccoordinates)
    line += f(xyz[3]) + " " + f(xyz[4]) + " " + f(xyz[5]);
  else if (o.CheckXYZShotReccoordinates)
    line +=
        f(xyz[0]) + " " + f(xyz[1]) + " " + f(xyz[2]) + " " + f(xyz[3]) + " " + f(xyz[4]) + " " + f(xyz[5]);
  return line;
}

std::string OutputPath(const std::string& base, std::int32_t format, const std::string& outputPath) {
  // This layout goes before the format: the file then lands in the project directory itself as
  // .TOM, whatever format was requested.
  if (Settings.CrossholeLayout && !Settings.CrossholeFromModuleMenu)
    return platform::JoinPath(Settings.ProjectDirectory, base + ".TOM");
  // Of all formats this one alone follows the given output folder; the others go to the ASCII
  // folder of the project.
  if (format == kPickDifferenceFormat)
    return platform::JoinPath(outputPath.empty() ? platform::JoinPath(Settings.ProjectDirectory, "ASCII")
                                                 : outputPath,
                              base + ".PCK");
  const char* ext = format == kGeoTomFormat                                            ? ".3DD"
                    : (format == kTomography2DFormat || format == kTomography3DFormat) ? ".TOM"
                                                                                       : ".PCK";
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), base + ext);
}

} // namespace

// 1500 is printed as 1.50000000000000E+03 and becomes " 1.50000000000000E+0003". The sign always
// has its own place, blank for positive values, so lines with mixed signs stay aligned.
std::string ExponentField(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14E", std::abs(value));
  // buffer: d.ddddddddddddddE+xx (C gives at least two exponent digits).
  std::string text(buffer);
  const std::size_t e = text.find('E');
  const std::string mantissa = text.substr(0, e);
  const char sign = text[e + 1];
  std::string exponent = text.substr(e + 2);
  // Fills the exponent up to four digits; C writes two or three for a double.
  if (exponent.size() < 4) exponent.insert(0, 4 - exponent.size(), '0');
  return std::string(value < 0 ? "-" : " ") + mantissa + "E" + sign + exponent;
}

// std::to_chars ignores the locale and always writes a point. A value too long for the width is
// not cut.
std::string FixedField(double value, int width, int decimals) {
  // Large enough for the longest double: 309 digits, sign, point and the at most 40 decimals
  // admitted below.
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                               std::clamp(decimals, 0, 40));
  std::string s = r.ec == std::errc{} ? std::string(buffer, r.ptr) : std::string("0");
  // A small negative value can round to zero: -0.0004 with 3 decimals gives "-0.000", which
  // becomes "0.000". This has to happen before padding, as the test looks at the first character.
  if (s == "-0" || (s.rfind("-0.", 0) == 0 && s.find_first_not_of("0.", 1) == std::string::npos))
    s.erase(0, 1);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

namespace {

// What one export has loaded from the data file. Parts that were not requested stay empty, and
// TraceValuesOf recognises them by their size.
struct TTraceData {
  TCoordinateColumns Coordinates;
  std::vector<double> Collected;
  std::vector<std::int32_t> Components;
  platform::TBinaryFile File;
  bool Angles = false;
};

// Reads what the chosen columns need of the profile's traces; false (shown)
// when the data file cannot be read.
bool ReadTraceData(TTraceData& data, const std::string& dataFile, const TAsciiColumnOptions& o,
                   std::int32_t format) {
  const bool columns = format == kAsciiColumnsFormat || format == kPickDifferenceFormat;
  // The difference format has no columns for collection time or angle, so these are not read for
  // it.
  const bool times = columns && (o.CheckTimes || o.CheckAngles) && format != kPickDifferenceFormat;
  // The 2D tomography format needs the header coordinates whatever the options say, while the 3D
  // and GeoTomCG formats take theirs from the picks.
  const bool needed = (columns && (o.CheckXYZReccoordinates || o.CheckXYZShotReccoordinates || times)) ||
                      format == kTomography2DFormat;
  if (!needed) return true;
  bool failed = false;
  TCoordinateColumns& c = data.Coordinates;
  ReadTraceHeaderCoordinateArrays(dataFile, c.sx, c.sy, c.sz, c.rx, c.ry, c.rz, failed);
  if (!failed && times) ReadTraceHeaderCollectionTimes(dataFile, data.Collected, data.Components, failed);
  // The file stays open in data because the angles are computed later, pick by pick.
  if (!failed && o.CheckAngles && format == kAsciiColumnsFormat) {
    data.File.Assign(dataFile);
    failed = !data.File.OpenRead(TraceRecordLength());
    data.Angles = !failed;
  }
  if (failed) platform::ShowError("error during opening file " + dataFile);
  return !failed;
}

// The values of the pick's trace; a trace outside the profile gives zeros.
TTraceValues TraceValuesOf(TTraceData& data, const TPickRecord& p, const std::string& dataFile) {
  TTraceValues tv;
  tv.Xyz = TraceCoordinates(data.Coordinates, p.TraceNo);
  const std::int64_t k = static_cast<std::int64_t>(p.TraceNo) - 1;
  // Without collection times this array is empty, and the coordinates alone are returned.
  if (k < 0 || k >= static_cast<std::int64_t>(data.Collected.size())) return tv;
  const auto i = static_cast<std::size_t>(k);
  // Limited before the cast, since converting a number outside the integer range is undefined.
  // 90061.5 s become 9006150 hundredths, that is 1 day, 1 hour, 1 minute, 1 second and 50
  // hundredths.
  const auto centiseconds = static_cast<std::int32_t>(
      std::clamp<long double>(platform::Round(100.0L * data.Collected[i]), INT32_MIN, INT32_MAX));
  auto& c = tv.Collected;
  SplitCentiseconds(centiseconds, c[0], c[1], c[2], c[3], c[4]);
  if (data.Angles && Header.TimeIncrement > 0) {
    std::vector<float> angles(kMaxSamples + 2), linearities(kMaxSamples + 2);
    float window = PlotWindowState.ThreeCompAnalysisWindow;
    ComputeThreeComponentPolarization(dataFile, data.File, true, window, p.TraceNo, 0, 0, data.Components[i],
                                      angles, linearities, false);
    // Samples count from 1, hence the added one. The number stays a long double until the range
    // test has passed, and a time outside the table leaves the angle 0.
    const long double s = platform::Round((p.Time - Header.StartTime) / Header.TimeIncrement) + 1;
    if (s >= 1 && s < static_cast<long double>(angles.size())) tv.Angle = angles[static_cast<std::size_t>(s)];
  }
  return tv;
}

// The lines of picks 1..count; nameOf(j) is the file name a line carries.
template <typename NameOf>
bool WriteAsciiExport(std::int32_t count, TotalLineGraphRecord& picks, const std::string& path,
                      const std::string& dataFile, const TAsciiColumnOptions& options, std::int32_t format,
                      double v, NameOf&& nameOf) {
  const bool columns = format == kAsciiColumnsFormat;
  const bool difference = format == kPickDifferenceFormat;
  const bool free = format == kFreeAsciiFormatExport;
  // In these cases the coordinates stored in the picks are used; merged picks come from different
  // data files and have no common set of trace headers.
  const bool fromPicks = options.SeveralFiles || format == kTomography3DFormat || format == kGeoTomFormat;
  TTraceData data;
  // The test for several files must come first, because the data file name is empty then.
  if (!options.SeveralFiles && !ReadTraceData(data, dataFile, options, format)) return false;
  // Merged files keep every free-format line; n-th picks are the columns'.
  const std::int32_t every = columns || (free && !options.SeveralFiles) ? std::max(options.EveryNth, 1) : 1;
  const std::int32_t n = UsablePickCount(picks, count);
  // The coordinate texts use "." whatever the user's separator is.
  const char separator = platform::DecimalSeparator();
  platform::SetDecimalSeparator('.');
  // The lines are collected in memory and written at the end, so a failure while building them
  // leaves an existing file untouched.
  std::vector<std::string> lines;
  bool firstPick = true, tooNarrow = false;
  for (std::int32_t j = 1; j <= n; ++j) {
    // EveryNth 5 writes picks 5, 10, 15 and so on, not pick 1. Differences are written at the even
    // picks, so an odd last pick produces no line.
    if (j % every != 0 || (difference && j % 2 != 0)) continue;
    if (free) {
      bool badReference = false;
      lines.push_back(FreeAsciiPickLine(FreeAsciiFormat, picks, j, nameOf(j), static_cast<float>(v),
                                        static_cast<float>(ProfileRange.ProfileCrossStart), badReference));
      if (badReference) {
        // Restored before the message and the early return; otherwise the whole program would go
        // on with the point.
        platform::SetDecimalSeparator(separator);
        platform::ShowError("'" + FreeAsciiFormat.ElevationReferenceEdit +
                            "' is not a valid floating point value");
        return false;
      }
      continue;
    }
    const TPickRecord& p = PickAt(picks, j);
    TTraceValues tv;
    if (fromPicks)
      tv.Xyz = {p.ShotX, p.ShotY, p.ShotZ, p.RecX, p.RecY, p.RecZ};
    else
      tv = TraceValuesOf(data, p, dataFile);
    // Tested on the first exported pick alone, so a wider value further down raises no warning.
    // Free-format lines never get here.
    if (firstPick) tooNarrow = TooWide(tv.Xyz);
    firstPick = false;
    if (difference)
      lines.push_back(DifferenceLine(p, PickAt(picks, j - 1), tv.Xyz, v, options));
    else if (columns)
      lines.push_back(ColumnsLine(p, tv, nameOf(j), v, options));
    else
      lines.push_back(TomographyLine(p, j, tv.Xyz, options, format));
  }
  platform::SetDecimalSeparator(separator);
  if (!platform::WriteTextLines(path, lines)) {
    platform::ShowError("error during opening pick file " + path);
    return false;
  }
  // A warning, not a failure: the file has been written and the result is still true.
  if (tooNarrow)
    platform::ShowWarning(
        "number of pick places too small - please increase within the global settings menu");
  return true;
}

// The velocity in the data's units; base the name without folder and
// extension ("" shown as "file name not specified").
double DataVelocity(float velocity) {
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return static_cast<double>(velocity) * factor;
}

std::string ExportBase(const std::string& name) {
  std::string base = platform::SafeFileNameComponent(name);
  RemoveFileExtension(base);
  // The message is shown here, so callers treat the empty name as an error without showing another
  // one.
  if (base.empty()) platform::ShowError("file name not specified");
  return base;
}

} // namespace

void ExportPicksAscii(std::int32_t count, TotalLineGraphRecord& picks, bool& error, const std::string& name,
                      const std::string& dataFile, const TAsciiColumnOptions& options, std::int32_t format) {
  error = false;
  const std::string base = ExportBase(name);
  if (base.empty()) {
    error = true;
    return;
  }
  const double v = DataVelocity(options.Velocity);
  // Sorts the caller's own set in place, so the new order remains after the export.
  SortPicksByTraceNumber(PickSaveControls.PickSaveMode != 0, count, picks);
  const std::string dataName = ExtractFileNameUpper(dataFile);
  // The option is forced off in a copy; left on, it would skip the trace headers and select the
  // layout for merged files.
  TAsciiColumnOptions single = options;
  single.SeveralFiles = false;
  error = !WriteAsciiExport(count, picks, OutputPath(base, format, options.OutputPath), dataFile, single,
                            format, v, [&](std::int32_t) -> const std::string& { return dataName; });
}

void ExportSeveralPickFilesAscii(const std::vector<std::string>& files, bool& error, const std::string& name,
                                 const TAsciiColumnOptions& options, std::int32_t format) {
  error = false;
  const std::string base = ExportBase(name);
  if (base.empty()) {
    error = true;
    return;
  }
  // Kept because the units of the first pick file replace them for the velocity conversion below.
  const std::string distance = Header.DistanceDimension, time = Header.TimeDimension;
  auto merged = std::make_unique<TotalLineGraphRecord>();
  std::int32_t count = 0;
  std::vector<std::string> dataNames;
  std::vector<std::int32_t> last;
  for (std::size_t r = 0; r < files.size(); ++r) {
    bool failed = false;
    ReadPickFile(count, *merged, failed,
                 platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"), files[r]),
                 false, false, false, kPickKindBinary, false);
    // A file that fails marks the export as faulty, but the loop goes on and the picks that were
    // read are still written.
    error = error || failed;
    dataNames.push_back(LoadShortString(merged->LineGraphHeader.CorrDataFileName, 20));
    // The running total after this file, so file r holds the picks above last[r - 1] up to
    // last[r].
    last.push_back(UsablePickCount(*merged, count));
    if (r == 0) {
      Header.DistanceDimension = PickSetDistanceDimension(merged->LineGraphHeader);
      Header.TimeDimension = PickSetTimeDimension(merged->LineGraphHeader);
    }
  }
  const double v = DataVelocity(options.Velocity);
  // Put back directly after the conversion, so the lines are built under the caller's units again.
  Header.DistanceDimension = distance;
  Header.TimeDimension = time;
  TAsciiColumnOptions several = options;
  several.SeveralFiles = true;
  const auto nameOf = [&](std::int32_t j) -> const std::string& {
    // Finds the first file whose total reaches j. Files with 3, 0 and 4 picks give totals 3, 3, 7:
    // pick 3 belongs to the first, pick 4 to the third, and the empty one is passed over.
    const auto at = std::lower_bound(last.begin(), last.end(), j);
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return at == last.end() ? none : dataNames[static_cast<std::size_t>(at - last.begin())];
  };
  if (!WriteAsciiExport(count, *merged, OutputPath(base, format, options.OutputPath), "", several, format, v,
                        nameOf))
    error = true;
}
