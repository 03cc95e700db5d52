/*
 * Builds a DXF drawing as a list of text lines and writes it to disk in one go. ExportPicksDxf
 * turns each usable pick into a point through PointOf and ValueOf, gathers extents and layers,
 * then emits header, tables and entities through TGroups. ExportSeveralPickFilesDxf reads several
 * files into one set, replaces the codes by file numbers and passes the set on to ExportPicksDxf.
 */
#include "interpretation/PickExportsDxf.h"
#include "interpretation/PickReading.h"

#include "datafile/FileNameRoutines.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickExportsAscii.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

namespace {

struct TPoint3 {
  double x = 0, y = 0, z = 0;
};

// The time covers the way down and back, hence 0.5: time 100 at velocity 0.1 gives depth 5. Values
// other than 0 and 1 yield an elevation, here 45 for a reference of 50.
double ValueOf(const TPickRecord& p, const TKmlOptions& o, double v) {
  if (o.Depths == 0) return p.Time;
  const double depth = p.Time * 0.5 * (o.UsePickVelocities ? static_cast<double>(p.Velocity) : v);
  if (o.Depths == 1) return depth;
  return (o.UseTraceHeaderElevations ? p.RecZ : o.ElevationReference) - depth;
}

// The raw receiver position stays when conversion is off or no hook is set. Otherwise the hook
// overwrites x with the easting and y with the northing.
TPoint3 PointOf(const TPickRecord& p, const TDxfOptions& o, double v) {
  TPoint3 q{p.RecX, p.RecY, ValueOf(p, o.Values, v)};
  if (o.UtmConversion && PickExportHooks.LatLonToUtm) {
    const double lat = o.LatitudeCoordinate == 0 ? p.RecX : p.RecY;
    const double lon = o.LatitudeCoordinate == 0 ? p.RecY : p.RecX;
    PickExportHooks.LatLonToUtm(lat, lon, q.x, q.y);
  }
  return q;
}

class TGroups {
public:
  // DXF is a sequence of line pairs, group code then value, so a call must add exactly two lines
  // or the rest is misread.
  void Code(int group, const std::string& value) {
    lines.push_back(FixedField(group, 3, 0));
    lines.push_back(value);
  }
  void Real(int group, double value) {
    lines.push_back(FixedField(group, 3, 0));
    lines.push_back(FixedField(value, Settings.PickPlaces, Settings.PickDecimalPlaces));
  }
  // Base 10 gives the codes 10, 20, 30; base 11, the far end of a line, gives 11, 21, 31.
  void Point(int base, const TPoint3& p) {
    Real(base, p.x);
    Real(base + 10, p.y);
    Real(base + 20, p.z);
  }
  std::vector<std::string> lines;
};

} // namespace

std::int32_t DxfColourOfCode(std::int32_t code) { return code >= 0 && code <= 256 ? code : 256; }

void ExportPicksDxf(std::int32_t count, const TotalLineGraphRecord& picks, bool& error,
                    const std::string& name, std::int32_t everyNth, const TDxfOptions& o) {
  error = true;
  const std::int32_t every = std::max(everyNth, 1);
  std::string base = platform::SafeFileNameComponent(name);
  RemoveFileExtension(base);
  if (base.empty()) {
    platform::ShowError("file name not specified");
    return;
  }
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const double v = static_cast<double>(o.Values.Velocity) * factor;
  const std::string path =
      platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), base + ".dxf");
  const std::int32_t n = UsablePickCount(picks, count);
  std::vector<TPoint3> points(static_cast<std::size_t>(n));
  TPoint3 low, high;
  bool first = true;
  for (std::int32_t j = 1; j <= n; ++j) {
    // Points are kept for skipped picks too, so that index j - 1 matches pick j below; the extents
    // take in only exported ones and stay at 0 if there are none.
    points[static_cast<std::size_t>(j - 1)] = PointOf(PickAt(picks, j), o, v);
    if (j % every != 0) continue;
    const TPoint3& p = points[static_cast<std::size_t>(j - 1)];
    low = first ? p : TPoint3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = first ? p : TPoint3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    first = false;
  }
  // One layer per code in order of first appearance, or a single layer 0.
  std::vector<std::int32_t> layers;
  if (o.UsePickCode) {
    std::unordered_set<std::int32_t> seen;
    for (std::int32_t j = 1; j <= n; ++j)
      if (seen.insert(PickAt(picks, j).Code).second) layers.push_back(PickAt(picks, j).Code);
  } else {
    layers.push_back(0);
  }
  TGroups g;
  g.Code(0, "SECTION");
  g.Code(2, "HEADER");
  g.Code(9, "$ACADVER");
  g.Code(1, "AC1009");
  g.Code(9, "$TEXTSIZE");
  g.Code(40, "1.000");
  g.Code(9, "$EXTMIN");
  g.Point(10, low);
  g.Code(9, "$EXTMAX");
  g.Point(10, high);
  for (const char* s : {"ENDSEC", "SECTION"})
    g.Code(0, s);
  g.Code(2, "TABLES");
  for (const char* s : {"ENDSEC", "SECTION"})
    g.Code(0, s);
  g.Code(2, "ENTITIES");
  static constexpr std::array<const char*, 3> kEntities = {"POINT", "LINE", "CIRCLE"};
  const std::int32_t type = std::clamp(o.OutputType, 0, 2);
  for (std::int32_t layer : layers) {
    const std::string layerName = std::to_string(layer);
    const std::string colour = std::to_string(DxfColourOfCode(layer));
    // Reset per layer so that a line never joins picks of different layers. It points into points,
    // which must not be resized during the loop.
    const TPoint3* previous = nullptr;
    for (std::int32_t j = 1; j <= n; ++j) {
      // The step counts positions in the whole set, not within a layer: every 3 considers picks 3,
      // 6, 9.
      if (j % every != 0 || (o.UsePickCode && PickAt(picks, j).Code != layer)) continue;
      const TPoint3& p = points[static_cast<std::size_t>(j - 1)];
      // The first pick of a layer is only remembered: three picks give two lines, a lone pick
      // none.
      if (type == 1 && !previous) {
        previous = &p;
        continue;
      }
      g.Code(0, kEntities[static_cast<std::size_t>(type)]);
      g.Code(8, layerName);
      g.Code(62, colour);
      if (type == 1) {
        g.Point(10, *previous);
        g.Point(11, p);
        previous = &p;
      } else {
        g.Point(10, p);
        if (type == 2) g.Real(40, o.Radius);
      }
    }
  }
  g.Code(0, "ENDSEC");
  g.Code(0, "EOF");
  if (!platform::WriteTextLines(path, g.lines)) {
    platform::ShowError("error during opening dxf pick file " + path);
    return;
  }
  error = false;
}

void ExportSeveralPickFilesDxf(const std::vector<std::string>& files, bool& error, const std::string& name,
                               std::int32_t everyNth, const TDxfOptions& options) {
  TotalLineGraphRecord merged;
  std::int32_t count = 0;
  bool failed = false;
  for (std::size_t r = 0; r < files.size(); ++r) {
    // The usable counts before and after the read bracket the picks this file added. They get code
    // r + 1, so the first file goes on layer 1 and a failed file does not shift the numbers of
    // later ones.
    const std::int32_t before = UsablePickCount(merged, count);
    bool readFailed = false;
    ReadPickFile(count, merged, readFailed,
                 platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"), files[r]),
                 r == 0, false, false, kPickKindBinary, false);
    failed = failed || readFailed;
    const std::int32_t after = UsablePickCount(merged, count);
    for (std::int32_t j = before + 1; j <= after; ++j)
      PickAt(merged, j).Code = static_cast<std::int32_t>(r + 1);
  }
  // One layer per file, whatever the code choice says.
  TDxfOptions perFile = options;
  perFile.UsePickCode = true;
  ExportPicksDxf(count, merged, error, name, everyNth, perFile);
  // The export overwrites error, so read failures are kept in failed and merged in afterwards; the
  // drawing may exist although error is true.
  error = error || failed;
}
