/*
 * Finds the rows at which surface, source, receivers or a reflector lie in the columns of a
 * model's rasters, and parses shots from text lines. Both raster scans read the columns in file
 * order and store results from entry 1 on, leaving entry 0 unused. When no raster can be opened,
 * the tables come back filled with 0.
 */
#include "traveltimes/RayRasterColumns.h"

#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/Paths.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace {

std::string RasterBase(const std::string& name) {
  return platform::JoinPath(Settings.ProjectDirectory, "MODEL/" + platform::SafeFileNameComponent(name));
}

// Entries 0 to Nx + 1, since column c, read from 0, is stored at c + 1.
std::size_t Columns(const TRayParameterRecord& ray) { return static_cast<std::size_t>(std::max(ray.Nx, 0)) + 2; }

} // namespace

TRasterColumnRows ScanRasterColumns(const std::string& rasterName, const TRayParameterRecord& ray,
                                    std::int32_t sourceDepthType, std::int32_t receiverDepthType, bool skip) {
  TRasterColumnRows t;
  t.Topography.assign(Columns(ray), 0);
  t.Source.assign(Columns(ray), 0);
  t.Receiver.assign(Columns(ray), 0);
  if (skip || ray.Nx < 0 || ray.Nz < 0) return t;
  TRasterColumnReader p, l;
  const bool hasP = p.Open(RasterBase(rasterName) + ".FDP", RasterFieldWidth);
  const bool hasL = l.Open(RasterBase(rasterName) + ".FDI", 12);
  if (!hasP && !hasL) return t;
  const int n = ray.Nz + 1;
  std::vector<float> v(static_cast<std::size_t>(n)), layer(static_cast<std::size_t>(n));
  for (std::int32_t c = 0; c <= ray.Nx; ++c) {
    if (hasP) p.ReadColumn(v.data(), n);
    const bool more = hasL && l.ReadColumn(layer.data(), n);
    const std::size_t e = static_cast<std::size_t>(c) + 1;
    bool source = false, receiver = false;
    for (int k = 0; k < n; ++k) {
      const float value = v[static_cast<std::size_t>(k)];
      const std::int32_t index = static_cast<std::int32_t>(layer[static_cast<std::size_t>(k)]);
      // Later rows overwrite earlier ones, so the deepest value not above 0 decides: 0, 0, 1500
      // gives 2 rows.
      if (value <= 0) t.Topography[e] = k + 1;
      // Type 1 follows the surface. A type from 2 on stores the number of rows above the first row
      // with that layer index: indexes 1, 1, 3, 3 with type 3 give 2. taken protects this first
      // hit from deeper rows.
      const auto take = [&](std::int32_t type, std::vector<std::int32_t>& rows, bool& taken) {
        if (type == 1 && value <= 0) rows[e] = k + 1;
        else if (type >= 2 && type == index && !taken) rows[e] = k, taken = true;
      };
      take(sourceDepthType, t.Source, source);
      take(receiverDepthType, t.Receiver, receiver);
    }
    if (hasL && !more) break;
  }
  return t;
}

TReflectorPoints ReadReflectorColumns(const std::string& rasterName, const TRayParameterRecord& ray,
                                      std::int32_t layer) {
  TReflectorPoints r;
  // With entry 0 unused, the cap leaves room for 50000 points.
  const std::size_t size = std::min<std::size_t>(Columns(ray) + 1, 50001);
  r.Columns.assign(size, 0);
  r.Rows.assign(size, 0);
  TRasterColumnReader l;
  if (ray.Nx < 0 || ray.Nz < 0 || !l.Open(RasterBase(rasterName) + ".FDI", 12)) return r;
  const int n = ray.Nz + 1;
  std::vector<float> index(static_cast<std::size_t>(n));
  for (std::int32_t c = 0; c <= ray.Nx; ++c) {
    const bool more = l.ReadColumn(index.data(), n);
    // Keeps the topmost row of the layer; a column without it adds no point, so stored columns can
    // have gaps.
    for (int k = 0; k < n; ++k)
      if (static_cast<std::int32_t>(index[static_cast<std::size_t>(k)]) == layer) {
        if (static_cast<std::size_t>(r.Count) + 1 < size) {
          ++r.Count;
          r.Columns[static_cast<std::size_t>(r.Count)] = c + 1;
          r.Rows[static_cast<std::size_t>(r.Count)] = k + 1;
        }
        break;
      }
    if (!more) break;
  }
  return r;
}

// Six numbers must come first, each filling its whole token; otherwise the line is no shot.
std::optional<TShotLine> ParseShotLine(const std::string& line) {
  std::istringstream in(line);
  double v[6];
  for (double& d : v) {
    std::string token;
    if (!(in >> token)) return std::nullopt;
    const auto res = std::from_chars(token.data(), token.data() + token.size(), d);
    if (res.ec != std::errc{} || res.ptr != token.data() + token.size()) return std::nullopt;
  }
  TShotLine s{v[0], v[1], v[2], v[3], v[4], v[5], {}};
  std::string rest;
  std::getline(in, rest);
  rest.erase(std::remove_if(rest.begin(), rest.end(), [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }),
             rest.end());
  s.Name = platform::SafeFileNameComponent(rest);
  return s;
}

std::vector<TShotLine> ShotsOfShotFile(const std::vector<std::string>& lines, bool& truncated) {
  std::vector<TShotLine> shots;
  truncated = false;
  for (const std::string& l : lines) {
    const std::optional<TShotLine> s = ParseShotLine(l);
    if (!s || s->Name.empty()) continue;
    // Tested only when another valid shot turns up, so exactly kMaxShotsPerRun shots do not count
    // as truncated.
    if (static_cast<std::int32_t>(shots.size()) == kMaxShotsPerRun) {
      truncated = true;
      break;
    }
    shots.push_back(*s);
  }
  return shots;
}
