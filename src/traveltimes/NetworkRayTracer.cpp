/*
 * Computes first-arrival times on a raster with Dijkstra's method and writes them together with
 * the rays to the receivers. RunNetworkRayTracer reads the control file and the files it names,
 * turns velocities into slowness and snaps source and receivers to nodes. NetworkTraveltimes
 * spreads times from the source along the links of StarOffsets, each priced by LinkTime, and
 * records predecessors; following these back from a receiver gives its ray. Slowness, times and
 * predecessors share one node numbering, in which depth runs fastest.
 */
#include "traveltimes/NetworkRayTracer.h"

#include "modelling/FDRasterFiles.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <queue>
#include <sstream>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Halves go upwards for negative values too: 0.5 gives 1, -0.5 gives 0. This makes a link and its
// reverse sample the same nodes. Offset Dz 1, Dx 2 has its middle at z + 1; coming back from z +
// 1, the step -0.5 becomes 0 and the middle is z + 1 again. Rounding halves away from zero would
// give the two directions different times.
std::int32_t NearestStep(double v) { return static_cast<std::int32_t>(std::floor(v + 0.5)); }

bool Number(const std::string& token, double& v) {
  const char* b = token.data() + (token.size() > 1 && token[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, token.data() + token.size(), v);
  return r.ec == std::errc{} && r.ptr == token.data() + token.size();
}

// Numbers of a line up to its "/".
std::vector<double> Numbers(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (std::string s; in >> s;) {
    if (s == "/") break;
    double d = 0;
    // Tokens that are no number are dropped, so callers must test the size of the result before
    // indexing it.
    if (Number(s, d)) v.push_back(d);
  }
  return v;
}

// A quoted blank counts as a name and keeps the later names in their places. A quote without a
// partner ends the list.
std::vector<std::string> QuotedNames(const std::string& line) {
  std::vector<std::string> names;
  for (std::size_t a = line.find('\''); a != std::string::npos; a = line.find('\'', a)) {
    const std::size_t b = line.find('\'', a + 1);
    if (b == std::string::npos) break;
    names.push_back(line.substr(a + 1, b - a - 1));
    a = b + 1;
  }
  return names;
}

std::string F(double v, int w, int d) {
  if (v == 0) v = 0;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  return buf;
}

} // namespace

// Offsets with a common divisor are left out, since (2, 2) is only (1, 1) taken twice. In 2D, star
// 1 gives 8 offsets and star 2 gives 16; a larger star adds directions and work at each node.
std::vector<TStarOffset> StarOffsets(std::int32_t star, bool threeD) {
  std::vector<TStarOffset> out;
  const std::int32_t ys = threeD ? star : 0;
  for (std::int32_t dy = -ys; dy <= ys; ++dy)
    for (std::int32_t dx = -star; dx <= star; ++dx)
      for (std::int32_t dz = -star; dz <= star; ++dz) {
        if (dx == 0 && dz == 0 && dy == 0) continue;
        if (std::gcd(std::gcd(std::abs(dz), std::abs(dx)), std::abs(dy)) != 1) continue;
        TStarOffset o{dz, dx, dy, std::sqrt(double(dz) * dz + double(dx) * dx + double(dy) * dy), {}, {}, {}};
        const std::int32_t m = std::max({std::abs(dz), std::abs(dx), std::abs(dy)});
        // One sample per step of the longest component. Offset Dz 1, Dx 2 has m = 2 and visits (0,
        // 0), (1, 1) and (1, 2). m is at least 1, as the zero offset was skipped.
        for (std::int32_t k = 0; k <= m; ++k) {
          o.SteppedZ.push_back(NearestStep(double(dz) * k / m));
          o.SteppedX.push_back(NearestStep(double(dx) * k / m));
          o.SteppedY.push_back(NearestStep(double(dy) * k / m));
        }
        out.push_back(std::move(o));
      }
  return out;
}

// The start node must lie in the grid. Testing the end node is then enough, because the rounded
// steps stay between the two.
double LinkTime(const TNetworkGrid& g, const TStarOffset& o, std::int32_t z, std::int32_t x, std::int32_t y) {
  const std::int32_t ez = z + o.Dz, ex = x + o.Dx, ey = y + o.Dy;
  if (ez < 0 || ez >= g.Nz || ex < 0 || ex >= g.Nx || ey < 0 || ey >= g.Ny) return -1;
  const std::size_t m = o.SteppedZ.size() - 1;
  double sum = 0;
  // End nodes weigh half. A (1, 1) link with slowness 0.5 at both ends has sum 0.5 and m 1, so
  // with D = 1 it takes 1.414 * 0.5 = 0.707. One node without velocity blocks the link, even in
  // its middle.
  for (std::size_t k = 0; k <= m; ++k) {
    const float s = g.Slowness[static_cast<std::size_t>(g.Node(z + o.SteppedZ[k], x + o.SteppedX[k], y + o.SteppedY[k]))];
    if (!(s > 0)) return -1;
    sum += (k == 0 || k == m) ? 0.5 * s : s;
  }
  return o.Length * g.D * sum / static_cast<double>(m);
}

void NetworkTraveltimes(const TNetworkGrid& g, std::int32_t star, std::int64_t source, std::vector<double>& times,
                        std::vector<std::int64_t>& pred) {
  const std::int64_t n = g.Nodes();
  times.assign(static_cast<std::size_t>(n), kInf);
  pred.assign(static_cast<std::size_t>(n), -1);
  // A source outside the grid or in a node without velocity leaves all times infinite and all
  // predecessors -1.
  if (source < 0 || source >= n || !(g.Slowness[static_cast<std::size_t>(source)] > 0)) return;
  const std::vector<TStarOffset> offsets = StarOffsets(star, g.Ny > 1);
  std::vector<char> done(static_cast<std::size_t>(n), 0);
  using TEntry = std::pair<double, std::int64_t>;
  std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> heap;
  times[static_cast<std::size_t>(source)] = 0;
  heap.push({0.0, source});
  while (!heap.empty()) {
    const auto [t, node] = heap.top();
    heap.pop();
    // An improved time is pushed as a new entry while the old one stays in the heap; outdated
    // entries are dropped here. As no link time is negative, the first entry popped for a node is
    // final.
    if (done[static_cast<std::size_t>(node)]) continue;
    done[static_cast<std::size_t>(node)] = 1;
    // Takes the number built by Node apart again: with Nz 10 and Nx 5, node 73 is z 3, x 2, y 1.
    const std::int32_t z = static_cast<std::int32_t>(node % g.Nz);
    const std::int32_t x = static_cast<std::int32_t>((node / g.Nz) % g.Nx);
    const std::int32_t y = static_cast<std::int32_t>(node / (static_cast<std::int64_t>(g.Nz) * g.Nx));
    for (const TStarOffset& o : offsets) {
      const double c = LinkTime(g, o, z, x, y);
      if (c < 0) continue;
      const std::int64_t to = g.Node(z + o.Dz, x + o.Dx, y + o.Dy);
      if (done[static_cast<std::size_t>(to)]) continue;
      const double nt = t + c;
      // The strict comparison keeps the predecessor found first when two paths are equally fast.
      if (nt < times[static_cast<std::size_t>(to)]) {
        times[static_cast<std::size_t>(to)] = nt;
        pred[static_cast<std::size_t>(to)] = node;
        heap.push({nt, to});
      }
    }
  }
}

// A link enters the sum twice, once from each end; blocked links and those leaving the grid return
// -1 and are left out.
double SumOfConnectionTimes(const TNetworkGrid& g, std::int32_t star) {
  const std::vector<TStarOffset> offsets = StarOffsets(star, g.Ny > 1);
  double sum = 0;
  for (std::int32_t y = 0; y < g.Ny; ++y)
    for (std::int32_t x = 0; x < g.Nx; ++x)
      for (std::int32_t z = 0; z < g.Nz; ++z)
        for (const TStarOffset& o : offsets) {
          const double c = LinkTime(g, o, z, x, y);
          if (c > 0) sum += c;
        }
  return sum;
}

// Outputs are written only after all inputs have been read and the times computed, so an input
// error leaves existing output files alone.
void RunNetworkRayTracer(const std::string& controlFile, bool& failed) {
  const auto fail = [&](const std::string& text) {
    platform::ShowError(text);
    failed = true;
  };
  std::vector<std::string> control;
  if (!platform::ReadTextLines(controlFile, control) || control.size() < 7) {
    fail("error during reading file " + controlFile);
    return;
  }
  const std::vector<double> counts = Numbers(control[0]), ranges = Numbers(control[1]), star = Numbers(control[2]);
  const std::vector<std::string> files = QuotedNames(control[4]), rasters = QuotedNames(control[6]);
  const bool threeD = counts.size() >= 3;
  // The node count is multiplied in double, so the limit is applied before the counts are cast to
  // 32 bits.
  if (counts.size() < 2 || ranges.size() < (threeD ? 6u : 4u) || star.empty() || files.size() < 3 ||
      rasters.size() < 4 || counts[0] < 1 || counts[1] < 1 || (threeD && counts[2] < 1) || star[0] < 1 ||
      counts[0] * counts[1] * (threeD ? counts[2] : 1) > 2e8) {
    fail("error during reading file " + controlFile);
    return;
  }
  TNetworkGrid g;
  g.Nz = static_cast<std::int32_t>(counts[0]);
  g.Nx = static_cast<std::int32_t>(counts[1]);
  g.Ny = threeD ? static_cast<std::int32_t>(counts[2]) : 1;
  g.D = (ranges[3] - ranges[2]) / g.Nx; // the ranges reach half a node beyond the outer nodes
  if (!(g.D > 0)) {
    fail("error during reading file " + controlFile);
    return;
  }
  // The first node lies half a spacing inside the range: a start of -0.5 with D = 1 gives 0.
  g.Z0 = ranges[0] + g.D / 2, g.X0 = ranges[2] + g.D / 2, g.Y0 = threeD ? ranges[4] + g.D / 2 : 0.0;
  const std::string& velocityFile = rasters[1];
  TRasterColumnReader reader;
  if (!reader.Open(velocityFile, RasterWidthOfFile(velocityFile))) {
    fail("rasterfile " + velocityFile + " not found");
    return;
  }
  g.Slowness.assign(static_cast<std::size_t>(g.Nodes()), 0.0f);
  std::vector<float> column(static_cast<std::size_t>(g.Nz));
  // Raster columns run through x and then slice by slice, as node numbers do, so column c starts
  // at node c * Nz.
  for (std::int64_t c = 0; c < static_cast<std::int64_t>(g.Nx) * g.Ny; ++c) {
    if (!reader.ReadColumn(column.data(), g.Nz)) {
      fail("error during reading file " + velocityFile);
      return;
    }
    for (std::int32_t z = 0; z < g.Nz; ++z)
      g.Slowness[static_cast<std::size_t>(c * g.Nz + z)] =
          column[static_cast<std::size_t>(z)] > 0 ? 1000.0f / column[static_cast<std::size_t>(z)] : 0.0f;
  }
  // Moves a position to the nearest node and one outside the grid to its edge. With first node 0
  // and D 0.5, 1.3 gives 2.6 and so node 3.
  const auto nearest = [&](double v, double first, std::int32_t n) {
    return std::clamp(NearestStep((v - first) / g.D), 0, n - 1);
  };
  const auto nodeAt = [&](const std::vector<double>& p) {
    return g.Node(nearest(p[0], g.Z0, g.Nz), nearest(p[1], g.X0, g.Nx), threeD ? nearest(p[2], g.Y0, g.Ny) : 0);
  };
  std::vector<std::string> sourceLines, receiverLines;
  if (!platform::ReadTextLines(files[0], sourceLines)) {
    fail("error during reading file " + files[0]);
    return;
  }
  if (!platform::ReadTextLines(files[1], receiverLines)) {
    fail("error during reading file " + files[1]);
    return;
  }
  std::int64_t source = -1;
  // The first line with three numbers is the source; later ones are not looked at.
  for (const std::string& l : sourceLines) {
    const std::vector<double> v = Numbers(l);
    if (v.size() >= 3) {
      source = nodeAt(v);
      break;
    }
  }
  if (source < 0) {
    fail("no source in file " + files[0]);
    return;
  }
  std::vector<double> times;
  std::vector<std::int64_t> pred;
  NetworkTraveltimes(g, static_cast<std::int32_t>(star[0]), source, times, pred);
  const auto coords = [&](std::int64_t node, double& z, double& x, double& y) {
    z = g.Z0 + static_cast<double>(node % g.Nz) * g.D;
    x = g.X0 + static_cast<double>((node / g.Nz) % g.Nx) * g.D;
    y = threeD ? g.Y0 + static_cast<double>(node / (static_cast<std::int64_t>(g.Nz) * g.Nx)) * g.D : 0.0;
  };
  // Unreached nodes are written with time -1.
  const auto timeOf = [&](std::int64_t node) {
    const double t = times[static_cast<std::size_t>(node)];
    return std::isfinite(t) ? t : -1.0;
  };
  std::vector<std::string> tt;
  tt.reserve(static_cast<std::size_t>(g.Nodes()));
  for (std::int64_t node = 0; node < g.Nodes(); ++node) {
    double z, x, y;
    coords(node, z, x, y);
    tt.push_back(F(z, 14, 6) + " " + F(x, 14, 6) + " " + F(y, 14, 6) + " " + F(timeOf(node), 14, 6));
  }
  std::vector<std::string> rays{"/"};
  for (const std::string& l : receiverLines) {
    const std::vector<double> v = Numbers(l);
    if (v.size() < 3) continue;
    // The source has predecessor -1, which ends the walk. An unreached receiver gives a single
    // line with time -1.
    for (std::int64_t node = nodeAt(v); node >= 0; node = pred[static_cast<std::size_t>(node)]) {
      double z, x, y;
      coords(node, z, x, y);
      rays.push_back(F(z, 14, 6) + F(x, 14, 6) + F(y, 12, 6) + F(timeOf(node), 14, 6) + " /");
      if (!std::isfinite(times[static_cast<std::size_t>(node)])) break;
    }
    rays.push_back("/");
  }
  rays.push_back("/");
  rays.push_back("/");
  if (!platform::WriteTextLines(rasters[3], tt)) {
    fail("error during writing file " + rasters[3]);
    return;
  }
  if (!platform::WriteTextLines(files[2], rays)) fail("error during writing file " + files[2]);
}
