#include "interpretation/PickExportsAscii.h"

#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickSaveDialog.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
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

std::string Line(const TPickRecord& p, const std::array<double, 6>& xyz, const std::string& dataName,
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

} // namespace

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

void ExportPicksAsciiColumns(std::int32_t count, TotalLineGraphRecord& picks, bool& error,
                             const std::string& name, const std::string& dataFile,
                             const TAsciiColumnOptions& options) {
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
  const std::string path =
      Settings.CrossholeLayout && !Settings.CrossholeFromModuleMenu
          ? platform::JoinPath(Settings.ProjectDirectory, base + ".TOM")
          : platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), base + ".PCK");
  SortPicksByTraceNumber(PickSaveControls.PickSaveMode != 0, count, picks);
  TCoordinateColumns columns;
  if (options.CheckXYZReccoordinates || options.CheckXYZShotReccoordinates) {
    bool failed = false;
    ReadTraceHeaderCoordinateArrays(dataFile, columns.sx, columns.sy, columns.sz, columns.rx, columns.ry,
                                    columns.rz, failed);
    if (failed) {
      platform::ShowError("error during opening file " + dataFile);
      error = true;
      return;
    }
  }
  const std::int32_t every = std::max(options.EveryNth, 1);
  const std::int32_t n = UsablePickCount(picks, count);
  const std::string dataName = ExtractFileNameUpper(dataFile);
  // The coordinate texts use "." whatever the user's separator is.
  const char separator = platform::DecimalSeparator();
  platform::SetDecimalSeparator('.');
  std::vector<std::string> lines;
  bool firstPick = true, tooNarrow = false;
  for (std::int32_t j = 1; j <= n; ++j) {
    if (j % every != 0) continue;
    const TPickRecord& p = PickAt(picks, j);
    const std::array<double, 6> xyz = TraceCoordinates(columns, p.TraceNo);
    if (firstPick) tooNarrow = TooWide(xyz);
    firstPick = false;
    lines.push_back(Line(p, xyz, dataName, v, options));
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
