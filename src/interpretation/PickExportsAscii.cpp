#include "interpretation/PickExportsAscii.h"

#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickFreeFormat.h"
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

std::string IntField(std::int64_t value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

struct TCoordinateColumns {
  std::vector<double> sx, sy, sz, rx, ry, rz;
};

// Coordinates of the pick's trace, 0 for a trace outside the profile.
std::array<double, 6> TraceCoordinates(const TCoordinateColumns& c, std::int32_t trace) {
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
    if (digits >= w - d - 3) return true;
  }
  return false;
}

std::string ColumnsLine(const TPickRecord& p, const std::array<double, 6>& xyz, const std::string& dataName,
                        double v, const TAsciiColumnOptions& o) {
  const int w = Settings.PickPlaces, d = Settings.PickDecimalPlaces;
  double position = p.Distance, cross = ProfileRange.ProfileCrossStart;
  if (PickSaveControls.PickSaveMode == 1) {
    position = p.ShotX;
    cross = p.ShotY;
  }
  const double depth = o.CheckDepths ? 0.5 * p.Time * v : 0.0;
  const double amplitude = o.CheckAmplitudes ? p.Amplitude : 0.0f;
  const auto text = [&](double x) { return platform::FormatFixed(x, w, d); };
  std::string line;
  if (o.CheckDataFileName) line += dataName + " ";
  if (o.CheckTraceNumber) line += IntField(p.TraceNo, 6) + " ";
  line += FixedField(position, 10, 3) + " " + FixedField(cross, 10, 3) + " ";
  if (o.CheckXYZShotReccoordinates)
    line += text(xyz[0]) + " " + text(xyz[1]) + " " + FixedField(xyz[2], w, d) + " ";
  if (o.CheckXYZShotReccoordinates || o.CheckXYZReccoordinates)
    line += text(xyz[3]) + " " + text(xyz[4]) + " " + FixedField(xyz[5], w, d) + " ";
  line += FixedField(p.Time, 12, 6) + " " + FixedField(depth, 10, 4) + " ";
  const bool coordinates = o.CheckXYZShotReccoordinates || o.CheckXYZReccoordinates;
  line += coordinates ? FixedField(amplitude, 12, 5) : FixedField(amplitude, 10, 2);
  if (o.CheckPickCodes) line += IntField(p.Code, 8);
  return line;
}

// The tomography and GeoTomCG lines of pick j.
std::string TomographyLine(const TPickRecord& p, std::int32_t j, const std::array<double, 6>& xyz,
                           const TAsciiColumnOptions& o, std::int32_t format) {
  const int w = Settings.PickPlaces, d = Settings.PickDecimalPlaces;
  const auto f = [&](double x) { return FixedField(x, w, d); };
  const bool amplitudes = o.TomographyValue == 1;
  if (format == kGeoTomFormat) {
    std::string line = IntField(j, 5);
    if (o.TomoUseYAsZ)
      line += f(xyz[0]) + f(0) + f(xyz[1]) + f(xyz[3]) + f(0) + f(xyz[4]);
    else
      for (double v : xyz)
        line += f(v);
    return line + (amplitudes ? f(p.Amplitude) : f(p.Time));
  }
  const double t = p.Time * GetSubUnitTimeFactor();
  std::string line = (amplitudes ? ExponentField(p.Amplitude) : f(t)) + IntField(p.Code, 10);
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
  const float dt = static_cast<float>(std::abs(p.Time - before.Time));
  const float dd = static_cast<float>(0.5 * dt * v);
  const float dx = static_cast<float>(std::abs(p.Distance - before.Distance));
  std::string line =
      f(p.Distance) + f(dx) + f(dd) + f(dt) + f(before.Time) + f(p.Time) + IntField(p.Code, 10);
  if (o.CheckXYZReccoordinates)
    line += f(xyz[3]) + " " + f(xyz[4]) + " " + f(xyz[5]);
  else if (o.CheckXYZShotReccoordinates)
    line +=
        f(xyz[0]) + " " + f(xyz[1]) + " " + f(xyz[2]) + " " + f(xyz[3]) + " " + f(xyz[4]) + " " + f(xyz[5]);
  return line;
}

std::string OutputPath(const std::string& base, std::int32_t format, const std::string& outputPath) {
  if (Settings.CrossholeLayout && !Settings.CrossholeFromModuleMenu)
    return platform::JoinPath(Settings.ProjectDirectory, base + ".TOM");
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

std::string ExponentField(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14E", std::abs(value));
  // buffer: d.ddddddddddddddE+xx (C gives at least two exponent digits).
  std::string text(buffer);
  const std::size_t e = text.find('E');
  const std::string mantissa = text.substr(0, e);
  const char sign = text[e + 1];
  std::string exponent = text.substr(e + 2);
  if (exponent.size() < 4) exponent.insert(0, 4 - exponent.size(), '0');
  return std::string(value < 0 ? "-" : " ") + mantissa + "E" + sign + exponent;
}

std::string FixedField(double value, int width, int decimals) {
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                               std::clamp(decimals, 0, 40));
  std::string s = r.ec == std::errc{} ? std::string(buffer, r.ptr) : std::string("0");
  if (s == "-0" || (s.rfind("-0.", 0) == 0 && s.find_first_not_of("0.", 1) == std::string::npos))
    s.erase(0, 1);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

void ExportPicksAscii(std::int32_t count, TotalLineGraphRecord& picks, bool& error, const std::string& name,
                      const std::string& dataFile, const TAsciiColumnOptions& options, std::int32_t format) {
  error = false;
  std::string base = platform::SafeFileNameComponent(name);
  RemoveFileExtension(base);
  if (base.empty()) {
    platform::ShowError("file name not specified");
    error = true;
    return;
  }
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const double v = static_cast<double>(options.Velocity) * factor;
  const std::string path = OutputPath(base, format, options.OutputPath);
  const bool columns = format == kAsciiColumnsFormat;
  const bool difference = format == kPickDifferenceFormat;
  const bool fromPicks = format == kTomography3DFormat || format == kGeoTomFormat;
  SortPicksByTraceNumber(PickSaveControls.PickSaveMode != 0, count, picks);
  TCoordinateColumns coordinates;
  if (((columns || difference) && (options.CheckXYZReccoordinates || options.CheckXYZShotReccoordinates)) ||
      format == kTomography2DFormat) {
    bool failed = false;
    ReadTraceHeaderCoordinateArrays(dataFile, coordinates.sx, coordinates.sy, coordinates.sz, coordinates.rx,
                                    coordinates.ry, coordinates.rz, failed);
    if (failed) {
      platform::ShowError("error during opening file " + dataFile);
      error = true;
      return;
    }
  }
  const bool free = format == kFreeAsciiFormatExport;
  const std::int32_t every = columns || free ? std::max(options.EveryNth, 1) : 1;
  const std::int32_t n = UsablePickCount(picks, count);
  const std::string dataName = ExtractFileNameUpper(dataFile);
  // The coordinate texts use "." whatever the user's separator is.
  const char separator = platform::DecimalSeparator();
  platform::SetDecimalSeparator('.');
  std::vector<std::string> lines;
  bool firstPick = true, tooNarrow = false;
  for (std::int32_t j = 1; j <= n; ++j) {
    if (j % every != 0 || (difference && j % 2 != 0)) continue;
    if (free) {
      bool badReference = false;
      lines.push_back(FreeAsciiPickLine(FreeAsciiFormat, picks, j, dataName, static_cast<float>(v),
                                        static_cast<float>(ProfileRange.ProfileCrossStart), badReference));
      if (badReference) {
        platform::SetDecimalSeparator(separator);
        platform::ShowError("'" + FreeAsciiFormat.ElevationReferenceEdit +
                            "' is not a valid floating point value");
        error = true;
        return;
      }
      continue;
    }
    const TPickRecord& p = PickAt(picks, j);
    const std::array<double, 6> xyz =
        fromPicks ? std::array<double, 6>{p.ShotX, p.ShotY, p.ShotZ, p.RecX, p.RecY, p.RecZ}
                  : TraceCoordinates(coordinates, p.TraceNo);
    if (firstPick) tooNarrow = TooWide(xyz);
    firstPick = false;
    if (difference)
      lines.push_back(DifferenceLine(p, PickAt(picks, j - 1), xyz, v, options));
    else if (columns)
      lines.push_back(ColumnsLine(p, xyz, dataName, v, options));
    else
      lines.push_back(TomographyLine(p, j, xyz, options, format));
  }
  platform::SetDecimalSeparator(separator);
  if (!platform::WriteTextLines(path, lines)) {
    platform::ShowError("error during opening pick file " + path);
    error = true;
    return;
  }
  if (tooNarrow)
    platform::ShowWarning(
        "number of pick places too small - please increase within the global settings menu");
}
