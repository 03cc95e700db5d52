/*
 * Writes the text files that steer one network ray-tracing run, and turns permittivity rasters and
 * ray output into the forms other steps need. NetworkFileNames supplies the paths; the control
 * file lists them, so the source and receiver writers must be given the same ones. Index turns
 * coordinates into raster steps, and the surface tables, whose columns count from 1, move sources
 * and receivers below topography. ConvertPermittivityRaster belongs before a run that uses the
 * velocity copy, ConvertNetworkTraveltimesToPickFile after the rays have been written.
 */
#include "traveltimes/NetworkRayFiles.h"

#include "base/ShortString.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A number too wide for 12 characters lengthens the field and is not cut. Assigning 0 to a zero
// turns negative zero into plain zero.
std::string R12(double v) {
  if (v == 0) v = 0;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%12.2f", v);
  return buf;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Sets failed on an error but never clears it, so one flag can pass through several writers and
// still tell of an earlier failure.
bool WriteLines(const std::string& file, const std::vector<std::string>& lines, bool& failed) {
  if (platform::WriteTextLines(file, lines)) return true;
  platform::ShowError("error during writing file " + file);
  failed = true;
  return false;
}

// Outside the table the result is 0, which the source and receiver writers take as no surface
// entry, so the depth they already have stays.
std::int32_t Entry(const std::vector<std::int32_t>& table, std::int64_t c) {
  return c >= 0 && c < static_cast<std::int64_t>(table.size()) ? table[static_cast<std::size_t>(c)] : 0;
}

// Steps from origin, counted from 0; the tables count from 1, hence the + 1 at the callers. With
// origin 10 and d 0.5, v = 12 gives 4 and so table entry 5. d must not be 0.
std::int64_t Index(double v, double origin, double d) { return platform::Round((v - origin) / d); }

// std::from_chars takes no leading plus sign, so one is stepped over. The whole token must be used
// up: "1.5" passes, "1.5/" and "/" do not.
bool Number(const std::string& token, double& v) {
  const char* b = token.data() + (token.size() > 1 && token[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, token.data() + token.size(), v);
  return r.ec == std::errc{} && r.ptr == token.data() + token.size();
}

// A run of separators counts as one, so padded columns give no empty items.
std::vector<std::string> Items(const std::string& line) {
  std::vector<std::string> items;
  std::string cur;
  for (char ch : line) {
    if (ch == ' ' || ch == '\t' || ch == ',' || ch == ';') {
      if (!cur.empty()) items.push_back(cur), cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) items.push_back(cur);
  return items;
}

} // namespace

// Run files carry the output name and rasters the model name, so runs with different output names
// can share the rasters of one model.
TNetworkFileNames NetworkFileNames(const TRayParameterRecord& ray, bool velocityCopy) {
  const std::string& p = Settings.ProjectDirectory;
  const std::string out = platform::SafeFileNameComponent(ray.OutputName);
  const std::string model = platform::SafeFileNameComponent(ray.ModelName);
  TNetworkFileNames n;
  n.Control = platform::JoinPath(Settings.ProgramDirectory, "NET.DAT");
  n.Source = platform::JoinPath(p, "MODEL/" + out + ".NSO");
  n.Receivers = platform::JoinPath(p, "MODEL/" + out + ".NRE");
  n.VelocityRaster = platform::JoinPath(p, "MODEL/" + model + (velocityCopy ? ".FDP1" : ".FDP"));
  n.SecondRaster = platform::JoinPath(p, "MODEL/" + model + ".FDI");
  n.TravelTimes = platform::JoinPath(p, "ASCII/" + out + ".NTT");
  n.Rays = platform::JoinPath(p, "ASCII/" + out + ".NRA");
  n.PickFile = platform::JoinPath(p, "LINEDATA/" + out + ".PCK");
  return n;
}

// Line positions are fixed: RunNetworkRayTracer takes counts, ranges and star size from the first
// three lines and file names from the fifth and seventh. The "/" lines between them hold the
// places.
void WriteNetworkRaytracingControlFile(const TNetworkFileNames& names, const std::string& extraFile,
                                       const TRayParameterRecord& ray, bool threeD, bool& failed) {
  // The ranges reach half an increment beyond the outer nodes, so that range divided by node count
  // gives the spacing back. For x from 0 to 10 with increment 1 and Nx 10, the file says -0.50 to
  // 10.50 for 11 nodes: 11 / 11 = 1.
  const double h = ray.RasterIncrement / 2;
  std::string counts = std::to_string(ray.Nz + 1) + " " + std::to_string(ray.Nx + 1);
  std::string ranges = R12(ray.ZMin - h) + " " + R12(ray.ZMax + h) + " " + R12(ray.XMin - h) + " " + R12(ray.XMax + h);
  // The tracer recognises 3D by the third count and then expects six ranges, so y goes into both
  // lines or into neither.
  if (threeD) {
    counts += " " + std::to_string(ray.Ny + 1);
    ranges += " " + R12(ray.YMin - h) + " " + R12(ray.YMax + h);
  }
  // The quoted blank must stay: the tracer takes the velocity raster as the second name of this
  // line and the travel-time file as the fourth.
  WriteLines(names.Control,
             {counts + " /", ranges + " /", std::to_string(ray.NetStarSize), "/",
              Quoted(names.Source) + " " + Quoted(names.Receivers) + " " + Quoted(names.Rays) + " /", "/",
              "' ' " + Quoted(names.VelocityRaster) + " " + Quoted(names.SecondRaster) + " " +
                  Quoted(names.TravelTimes) + " " + Quoted(extraFile) + " /"},
             failed);
}

void WriteNetworkSourceFile(const std::string& sourceFile, const TRayParameterRecord& ray, bool threeD,
                            const std::vector<std::int32_t>& sourceTable, bool& failed) {
  double z = ray.SourceZ;
  // A positive entry replaces the source depth. With 3 rows above the surface, increment 0.5 and
  // ZMin 0, the source goes to 1.5, which is the fourth row.
  if (ray.Topography && ray.RasterIncrement > 0) {
    const std::int32_t s = Entry(sourceTable, Index(ray.SourceX, ray.XMin, ray.RasterIncrement) + 1);
    if (s > 0) z = s * ray.RasterIncrement + ray.ZMin;
  }
  // The "/" lines give the tracer no numbers, so it takes the middle line. y is written in 2D too,
  // because a source line needs at least three numbers there.
  WriteLines(sourceFile,
             {"/", R12(z) + " " + R12(ray.SourceX) + " " + R12(threeD ? ray.SourceY : 0.0) + " " + R12(0) + " /", "/"},
             failed);
}

void WriteNetworkReceiverFile(const std::string& receiverFile, TRayParameterRecord& ray, bool threeD,
                              bool dataTravelTimes, const std::vector<std::int32_t>& receiverTable,
                              const TotalLineGraphRecord& dataPicks, std::int32_t dataPickCount, bool& failed) {
  // Used as a modulus below, so it must not be 0. The change reaches the caller's record.
  if (ray.OutputStep < 1) ray.OutputStep = 1;
  std::vector<std::string> lines{"/"};
  const auto full = [&] {
    platform::ShowWarning("max. number of receiver reached - increase outputscale");
  };
  if (threeD && dataTravelTimes) {
    const std::int32_t n = UsablePickCount(dataPicks, dataPickCount);
    for (std::int32_t i = 1; i <= n; ++i) {
      if (i == kMaxNetworkReceivers) {
        full();
        break;
      }
      const TPickRecord& p = PickAt(dataPicks, i);
      lines.push_back(R12(p.RecZ) + " " + R12(p.RecX) + " " + R12(p.RecY) + " /");
    }
  } else {
    const double d = ray.RasterIncrement;
    // Index divides by the increment; without a positive one no file is written and failed stays
    // as it was.
    if (!(d > 0)) return;
    // Columns and rows count from 1 here to match the surface tables; the 1 is taken off again
    // when coordinates are written.
    const std::int64_t c1 = Index(ray.ReceiverXStart, ray.XMin, d) + 1, c2 = Index(ray.ReceiverXEnd, ray.XMin, d) + 1;
    const std::int64_t r1 = Index(ray.ReceiverZStart, ray.ZMin, d) + 1, r2 = Index(ray.ReceiverZEnd, ray.ZMin, d) + 1;
    const std::int64_t dc = c2 - c1, dr = r2 - r1;
    std::int64_t counted = 0, written = 0;
    bool stop = false;
    const auto receiver = [&](std::int64_t c, std::int64_t r, double y) {
      const std::int32_t e = ray.Topography ? Entry(receiverTable, c) : 0;
      // With e rows above the surface, row e + 1 is the first one below it. For e = 3, d = 0.5 and
      // ZMin 0 the depth becomes 1.5, just as the source writer places a source with the same
      // entry.
      if (e > 0) r = e + 1;
      if (r > ray.Nz) r = ray.Nz;
      if (r <= 0) r = 0;
      // Counts skipped positions as well: with OutputStep 3 the first, fourth and seventh are
      // written.
      if (counted++ % ray.OutputStep != 0) return;
      // Tested only when a further receiver is due, so exactly kMaxNetworkReceivers of them bring
      // no warning. A return leaves only this lambda, so stop is what ends the loops below.
      if (written == kMaxNetworkReceivers) {
        full();
        stop = true;
        return;
      }
      ++written;
      lines.push_back(R12((r - 1) * d + ray.ZMin) + " " + R12((c - 1) * d + ray.XMin) + " " + R12(y) + " /");
    };
    // Steps along the larger difference and interpolates the other index. With dc = 10 and dr = 4
    // the sixth column gives 5 * 4 / 11 = 1.82, hence row r1 + 2. The + 1 in the divisor keeps a
    // single receiver, dc = dr = 0, from dividing by zero.
    if (dc >= dr) {
      for (std::int64_t c = c1; c <= c2 && !stop; ++c)
        receiver(c, platform::Round(static_cast<long double>(c - c1) * dr / (dc + 1)) + r1,
                 threeD ? ray.ReceiverYStart : 0.0);
    } else {
      for (std::int64_t r = r1; r <= r2 && !stop; ++r) {
        std::int64_t c = platform::Round(static_cast<long double>(r - r1) * dc / (dr + 1)) + c1;
        // dc can be negative here, when the line runs towards smaller x, and std::clamp needs its
        // limits in ascending order.
        c = std::clamp(c, std::min(c1, c2), std::max(c1, c2));
        receiver(c, r, 0.0);
      }
    }
  }
  lines.push_back("/");
  WriteLines(receiverFile, lines, failed);
}

// The tracer writes each ray from the receiver back to the source, so the first line of a block
// holds the receiver's position and the full travel time. That line alone becomes a pick.
bool ConvertNetworkTraveltimesToPickFile(const std::string& rayOutputFile, const std::string& pickFile, bool twoD,
                                         const TRayParameterRecord& ray, const std::vector<std::int32_t>& sourceTable,
                                         std::int32_t shotNumber, std::int32_t secondCoordinate,
                                         std::int32_t waveCode) {
  const double d = ray.RasterIncrement;
  const auto idx = [&](double v, double o) { return d > 0 ? Index(v, o, d) : 0; };
  const std::int64_t dix = idx(ray.ReceiverXEnd, ray.XMin) - idx(ray.ReceiverXStart, ray.XMin);
  const std::int64_t diz = idx(ray.ReceiverZEnd, ray.ZMin) - idx(ray.ReceiverZStart, ray.ZMin);
  const std::int64_t diy = twoD ? 0 : idx(ray.ReceiverYEnd, 0) - idx(ray.ReceiverYStart, 0);
  // The main direction of the receiver line decides which coordinate is compared with the source
  // to choose the sign of Code. Differences of 2 in x, 10 in depth and 4 in y select depth.
  const int axis = (dix >= diz && dix >= diy) ? 0 : (diy < diz ? 1 : 2); // x, depth, y
  double sourceDepth = ray.SourceZ;
  if (ray.Topography && d > 0) {
    const double top = Entry(sourceTable, idx(ray.SourceX, ray.XMin) + 1) * d;
    if (sourceDepth < top) sourceDepth = top;
  }
  const double ax = std::fabs(ray.ReceiverXEnd - ray.ReceiverXStart);
  const double az = std::fabs(ray.ReceiverZEnd - ray.ReceiverZStart);
  const double ay = std::fabs(ray.ReceiverYEnd - ray.ReceiverYStart);
  // Distances begin at the start coordinate of the line's longest side. For a line along x from x
  // = 10, z = 0, a receiver at x = 13, z = 4 gets 10 + 5 = 15.
  double start = az > ax ? ray.ReceiverZStart : ray.ReceiverXStart;
  if (!twoD && ay > ax && ay > az) start = ray.ReceiverYStart;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(rayOutputFile, lines)) return false;
  std::vector<TPickRecord> picks;
  bool take = true, warned = false;
  // Index 0 is the "/" line that opens the ray output.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> items = Items(lines[i]);
    double t[4] = {0, 0, 0, 0};
    bool numbers[4] = {false, false, false, false};
    for (std::size_t k = 0; k < 4 && k < items.size(); ++k) numbers[k] = Number(items[k], t[k]);
    const bool point = numbers[0] && numbers[1] && numbers[2] && numbers[3];
    // A line without a point (the "/" lines between and after the rays)
    // gives no pick; the next point line does.
    if (take && point) {
      if (picks.size() >= static_cast<std::size_t>(kMaxPicksPerSet)) {
        if (!warned) platform::ShowWarning("max. number of picks reached - further travel times are ignored");
        warned = true;
      } else {
        // Zeroed first, because the whole record goes into the file, including fields not set
        // here.
        TPickRecord p{};
        p.ShotX = ray.SourceX;
        p.RecX = t[1];
        if (twoD) {
          (secondCoordinate == 0 ? p.ShotY : p.ShotZ) = sourceDepth;
          (secondCoordinate == 0 ? p.RecY : p.RecZ) = t[0];
          p.Distance = start + std::hypot(t[1] - ray.ReceiverXStart, t[0] - ray.ReceiverZStart);
        } else {
          p.ShotY = ray.SourceY, p.ShotZ = ray.SourceZ;
          p.RecY = t[2], p.RecZ = t[0];
          const double dx = t[1] - ray.ReceiverXStart, dy = t[2] - ray.ReceiverYStart, dz = t[0] - ray.ReceiverZStart;
          p.Distance = start + std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        // An unreached receiver has time -1 in the ray output, and its pick keeps that value.
        p.Time = t[3];
        bool before = false;
        if (axis == 0) before = t[1] < ray.SourceX;
        else if (axis == 1) before = t[0] < ray.SourceZ;
        else before = twoD ? t[0] < sourceDepth : t[2] < ray.SourceY;
        p.Code = before ? -999 : 999;
        p.ShotNo = shotNumber;
        picks.push_back(p);
      }
    }
    // A point line clears take; a line whose fourth item is no number, such as "/", sets it again.
    // Further lines of the same ray therefore add nothing.
    take = !numbers[3] || (take && !point);
  }
  LineGraphHeaderRecord header{};
  header.NoOfPoints = static_cast<std::int32_t>(picks.size());
  StoreShortString(header.TimeDimension, 20, waveCode < 10 ? "ns" : "ms");
  StoreShortString(header.DistanceDimension, 20, kDefaultDistanceDimensionItems[Settings.Dialog.ModDefDistDim == 1 ? 1 : 0]);
  // Both structs are written as their memory images, so changing their layout changes the file
  // format. Without picks the file is the header alone.
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes.append(reinterpret_cast<const char*>(picks.data()), picks.size() * sizeof(TPickRecord));
  if (!platform::WriteFileSafely(pickFile, bytes)) {
    platform::ShowError("error during writing file " + pickFile);
    return false;
  }
  return true;
}

// The raster is read and checked as a whole before the output is created, so an unsuitable one
// leaves velocityFile untouched. Callers need both results: true with converted false means that
// there is no copy to use.
bool ConvertPermittivityRaster(const std::string& rasterFile, const std::string& velocityFile, std::int32_t nx,
                               std::int32_t nz, std::int32_t ny, bool narrow, bool& converted) {
  converted = false;
  const std::int64_t columns = static_cast<std::int64_t>(nx + 1) * (std::max(ny, 0) + 1);
  const int rows = nz + 1;
  if (nx < 0 || nz < 0) return true;
  std::vector<float> all(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  TRasterColumnReader reader;
  if (!reader.Open(rasterFile, RasterWidthOfFile(rasterFile))) return true;
  // Columns lie one after another, slice by slice, so value r of column c is at c * rows + r.
  for (std::int64_t c = 0; c < columns; ++c)
    if (!reader.ReadColumn(all.data() + c * rows, rows)) return true;
  // A value above 30 is no permittivity of a radar model; one not above 0
  // has no velocity.
  for (const float v : all)
    if (!(v > 0) || v > 30) return true;
  const int width = narrow ? 8 : 12, decimals = narrow ? 2 : 4;
  TRasterFileWriter out;
  if (!out.Create(velocityFile)) {
    platform::ShowError("error during writing file " + velocityFile);
    return false;
  }
  std::vector<float> column(static_cast<std::size_t>(rows));
  for (std::int64_t c = 0; c < columns; ++c) {
    // Permittivity 1 gives 300, and 9 gives 300 / 3 = 100.
    for (int r = 0; r < rows; ++r) column[static_cast<std::size_t>(r)] = 300.0f / std::sqrt(all[static_cast<std::size_t>(c * rows + r)]);
    std::string text;
    AppendRasterColumn(text, column.data(), rows, width, decimals);
    if (!out.Write(text)) break;
  }
  if (!out.Commit()) {
    platform::ShowError("error during writing file " + velocityFile);
    return false;
  }
  converted = true;
  return true;
}
