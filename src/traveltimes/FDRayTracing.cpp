/*
 * Follows rays from receiver points down a raster of arrival times to where the time is 0, and
 * turns the paths into pick and ray files. TRayPaths must be allocated for the same raster before
 * a tracer fills it; SmoothRayPaths may then rework the paths, and RayFileLines reads them. Point
 * 1 of the context is the shot and points 2 to PointCount start the rays. Path entries begin at
 * index 1, and a column or row of 0 ends a path. MergeReflectionRayFiles works later on the
 * written text files.
 */
#include "traveltimes/FDRayTracing.h"

#include "base/ShortString.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

// Sizes each path for indices 1 to 2 x (nx + nz), with element 0 spare: nx = 100 and nz = 50 give
// 301 entries, the last at 300. This limit must agree with MaxEntries, which bounds the tracing
// loops. When memory runs out, all four arrays are emptied and the result is false, so no
// half-allocated set remains.
bool TRayPaths::Allocate(std::int32_t count, std::int32_t nx, std::int32_t nz, bool lengths) {
  const std::size_t entries = static_cast<std::size_t>(2) * static_cast<std::size_t>(nx + nz) + 1;
  try {
    Columns.assign(static_cast<std::size_t>(count) + 1, std::vector<std::int32_t>(entries, 0));
    Rows.assign(static_cast<std::size_t>(count) + 1, std::vector<std::int32_t>(entries, 0));
    if (lengths) PointLengths.assign(static_cast<std::size_t>(count) + 1, std::vector<float>(entries, 0.0f));
    else PointLengths.clear();
    Lengths.assign(static_cast<std::size_t>(count) + 1, 0.0f);
  } catch (const std::bad_alloc&) {
    Columns.clear(), Rows.clear(), PointLengths.clear(), Lengths.clear();
    return false;
  }
  return true;
}

namespace {

std::int32_t Nearest(double v) { return platform::Round32(v); }

std::int32_t MaxEntries(const TFDRaster& t) { return 2 * (t.NX + t.NZ); }

void ClearRay(TRayPaths& rays, std::size_t p) {
  std::fill(rays.Columns[p].begin(), rays.Columns[p].end(), 0);
  std::fill(rays.Rows[p].begin(), rays.Rows[p].end(), 0);
  // PointLengths is empty when the paths were allocated without lengths, so it must be tested
  // before it is indexed.
  if (!rays.PointLengths.empty()) std::fill(rays.PointLengths[p].begin(), rays.PointLengths[p].end(), 0.0f);
  if (p < rays.Lengths.size()) rays.Lengths[p] = 0;
}

// Caps only the upper side of the indices; callers have to supply values of at least 1, since a 0
// would read as the end of the path.
void Store(TRayPaths& rays, std::size_t p, std::int32_t k, std::int32_t x, std::int32_t z, const TFDRaster& t) {
  rays.Columns[p][static_cast<std::size_t>(k)] = std::min(x, t.NX);
  rays.Rows[p][static_cast<std::size_t>(k)] = std::min(z, t.NZ);
}

// Half steps between successive entries: each step gives half its length
// to the point before and to the point after it.
void HalfStepLengths(TRayPaths& rays, std::size_t p, std::int32_t last) {
  std::vector<float>& len = rays.PointLengths[p];
  double total = 0;
  for (std::int32_t k = 2; k <= last; ++k) {
    const auto& c = rays.Columns[p];
    const auto& r = rays.Rows[p];
    const bool diagonal = c[static_cast<std::size_t>(k)] != c[static_cast<std::size_t>(k - 1)] &&
                          r[static_cast<std::size_t>(k)] != r[static_cast<std::size_t>(k - 1)];
    // Half of a diagonal step of length sqrt(2), or half of a straight step of length 1. The
    // halves are added up, so the ray's point lengths must be 0 on entry. A straight step followed
    // by a diagonal one gives 0.5, 1.207 and 0.707, in total 2.414.
    const float half = diagonal ? 0.7071068f : 0.5f;
    len[static_cast<std::size_t>(k - 1)] += half;
    len[static_cast<std::size_t>(k)] += half;
  }
  for (std::int32_t k = 1; k <= last; ++k) total += len[static_cast<std::size_t>(k)];
  rays.Lengths[p] = static_cast<float>(total);
}

// Index of the last used entry, 0 for an empty path. Testing k < maxEntries first keeps the look
// at entry k + 1 inside the array when a path fills it completely.
std::int32_t LastEntry(const TRayPaths& rays, std::size_t p, std::int32_t maxEntries) {
  std::int32_t k = 0;
  while (k < maxEntries && rays.Columns[p][static_cast<std::size_t>(k + 1)] > 0 &&
         rays.Rows[p][static_cast<std::size_t>(k + 1)] > 0)
    ++k;
  return k;
}

} // namespace

// Steepest descent from raster point to raster point: each step moves to the one of the
// surrounding points where the time falls fastest per unit of distance. A ray ends at time 0 or,
// if it never gets there, when its entries are used up.
void TraceGridRays(const TRayTraceContext& ctx, TRayPaths& rays) {
  const TFDRaster& t = *ctx.Times;
  const std::int32_t L = MaxEntries(t);
  for (std::int32_t r = 2; r <= ctx.PointCount; ++r) ClearRay(rays, static_cast<std::size_t>(r));
  for (std::int32_t r = 2; r <= ctx.PointCount; ++r) {
    const std::size_t p = static_cast<std::size_t>(r);
    std::int32_t x = (*ctx.Columns)[p], z = (*ctx.Rows)[p], k = 1;
    Store(rays, p, k, x, z, t);
    while (t.At(x, z) > 0 && k >= 1 && k < L) {
      ++k;
      const double here = t.At(x, z);
      double best = 0;
      std::int32_t bx = x, bz = z;
      for (std::int32_t i = std::max(x - 1, 1); i <= std::min(x + 1, t.NX); ++i)
        for (std::int32_t j = std::max(z - 1, 1); j <= std::min(z + 1, t.NZ); ++j) {
          // Without the division by distance, diagonals would be favoured. From time 10, a
          // straight neighbour at 9 has slope -1 and a diagonal one at 8.9 has -0.78, so the
          // straight one wins although its time is later.
          const double d = (i != x && j != z) ? std::sqrt(2.0) : 1.0;
          const double slope = (t.At(i, j) - here) / d;
          // Starting from best = 0 admits no neighbour with a later time; on equal slopes the last
          // point scanned wins.
          if (slope <= best) best = slope, bx = i, bz = j;
        }
      x = bx, z = bz;
      Store(rays, p, k, x, z, t);
    }
    if (ctx.Lengths) HalfStepLengths(rays, p, k);
  }
}

namespace {

// The two parts of a step from (xo, zo) to (xn, zn), split where the step
// crosses the middle between the raster points the two positions round to.
void SplitSegmentLength(double xo, double zo, double xn, double zn, double& first, double& second) {
  const double ddx = xn - xo, ddz = zn - zo;
  const double mx = (Nearest(xo) + Nearest(xn)) / 2.0, mz = (Nearest(zo) + Nearest(zn)) / 2.0;
  double sx = 0, sz = 0;
  if (ddx == 0 && ddz == 0) {
    first = second = 0;
    return;
  }
  if (ddz == 0) sx = mx, sz = zo;
  else if (ddx == 0) sx = xo, sz = mz;
  else {
    // Fraction of the way at which the step passes closest to the middle point. From (1.2, 1) to
    // (2, 2) the middle is (1.5, 1.5) and j = 0.74 / 1.64, about 0.45, so the first part is a
    // little shorter than the second.
    const double j = (ddx * (mx - xo) + ddz * (mz - zo)) / (ddx * ddx + ddz * ddz);
    sx = xo + ddx * j, sz = zo + ddz * j;
  }
  first = std::hypot(sx - xo, sz - zo);
  second = std::hypot(xn - sx, zn - sz);
}

} // namespace

// Descends like TraceGridRays but carries an exact position (w, c) beside the raster point (x, z).
// Each step picks the steepest neighbour, fits a plane to the times around it and moves the exact
// position at right angles to the plane's lines of equal time. Only raster points are stored; the
// exact positions serve for the direction and the lengths.
void TraceExactRays(const TRayTraceContext& ctx, TRayPaths& rays) {
  const TFDRaster& t = *ctx.Times;
  const std::int32_t L = MaxEntries(t);
  for (std::int32_t r = 2; r <= ctx.PointCount; ++r) ClearRay(rays, static_cast<std::size_t>(r));
  for (std::int32_t r = 2; r <= ctx.PointCount; ++r) {
    const std::size_t p = static_cast<std::size_t>(r);
    std::int32_t x = (*ctx.Columns)[p], z = (*ctx.Rows)[p], k = 1;
    double w = x, c = z, carried = 0, total = 0;
    Store(rays, p, k, x, z, t);
    while (t.At(x, z) > 0 && k >= 1 && k < L) {
      ++k;
      const double here = t.At(x, z);
      double best = kUnreachedTime;
      std::int32_t M = x, N = z;
      for (std::int32_t i = std::max(x - 1, 1); i <= std::min(x + 1, t.NX); ++i)
        for (std::int32_t j = std::max(z - 1, 1); j <= std::min(z + 1, t.NZ); ++j) {
          if (i == x && j == z) continue;
          // The exact position can lie on a neighbour, so the distance is held above 0 before
          // dividing.
          const double d = std::max(std::hypot(w - i, c - j), 1e-9);
          const double slope = (t.At(i, j) - here) / d;
          if (slope <= best) best = slope, M = i, N = j;
        }
      const double xo = w, zo = c;
      const std::int32_t sx = M - x, sz = N - z;
      // (Q, R) and (S, P) are the step turned by 90 degrees to either side of (x, z). From (5, 5)
      // with a step to (6, 5) they are (5, 6) and (5, 4). Clamping limits the reads to one point
      // beyond the raster's edge.
      const std::int32_t Q = std::clamp(x - sz, 0, t.NX + 1), R = std::clamp(z + sx, 0, t.NZ + 1);
      const std::int32_t S = std::clamp(x + sz, 0, t.NX + 1), P = std::clamp(z - sx, 0, t.NZ + 1);
      const double T1 = t.At(M, N), T2 = t.At(Q, R), T3 = t.At(S, P);
      // The plane is a x column + b x row + g x time = 1 through the three points. Eliminating a
      // between the first point and each of the others leaves A1 b + B1 g = Q - M and A2 b + B2 g
      // = S - M, solved below for g and then b.
      const double A1 = double(N) * Q - double(R) * M, B1 = Q * T1 - M * T2;
      const double A2 = double(N) * S - double(P) * M, B2 = S * T1 - M * T3;
      const double det = A2 * B1 - A1 * B2;
      // Without a unique solution the step goes straight to the chosen neighbour.
      if (std::fabs(det) <= 1e-9 || (std::fabs(A1) <= 1e-9 && std::fabs(A2) <= 1e-9)) {
        w = M, c = N;
      } else {
        const double g = (A2 * (Q - M) - A1 * (S - M)) / det;
        const double b = std::fabs(A1) > 1e-9 ? ((Q - M) - g * B1) / A1 : ((S - M) - g * B2) / A2;
        double a = 0;
        const std::int32_t xs[3] = {M, Q, S}, zs[3] = {N, R, P};
        const double ts[3] = {T1, T2, T3};
        for (int q = 0; q < 3; ++q)
          if (xs[q] != 0) {
            // Any of the three points yields a, but its column is the divisor, so the first one
            // with a non-zero column is used.
            a = (1 - zs[q] * b - g * ts[q]) / xs[q];
            break;
          }
        if (a * a + b * b > 0) {
          // The line through (M, N) with direction (b, -a) joins points of equal time in the
          // plane. Lambda gives the foot of the perpendicular from the old exact position onto it,
          // which becomes the new one.
          const double lambda = ((w - M) * b + a * (N - c)) / (a * a + b * b);
          w = M + lambda * b, c = N - lambda * a;
        } else {
          w = M, c = N;
        }
      }
      // The rounded exact position replaces the neighbour only if it differs from it in both
      // column and row; otherwise the neighbour is stored and (w, c) stays as computed.
      if (Nearest(w) != M && Nearest(c) != N) {
        w = std::clamp(w, 1.0, double(t.NX));
        c = std::clamp(c, 1.0, double(t.NZ));
        if (Nearest(w) <= 0) w = 1;
        if (Nearest(c) <= 0) c = 1;
        const std::size_t back = static_cast<std::size_t>(k - 2);
        // Entry k - 1 is the point just left and k - 2 the one before it. Sharing a column or row
        // with the latter would turn the ray back, so the step falls back to the neighbour.
        // Entries start at 1, hence k >= 3.
        if (k >= 3 && (Nearest(w) == rays.Columns[p][back] || Nearest(c) == rays.Rows[p][back])) {
          w = M, c = N;
          x = M, z = N;
        } else {
          x = Nearest(w), z = Nearest(c);
        }
      } else {
        x = M, z = N;
      }
      Store(rays, p, k, x, z, t);
      if (ctx.Lengths) {
        double first = 0, second = 0;
        SplitSegmentLength(xo, zo, w, c, first, second);
        // A point owns the second part of the step into it and the first part of the step out of
        // it. The second part is carried on, and the final point receives just that remainder
        // after the loop.
        rays.PointLengths[p][static_cast<std::size_t>(k - 1)] = static_cast<float>(carried + first);
        total += carried + first;
        carried = second;
      }
    }
    if (ctx.Lengths) {
      rays.PointLengths[p][static_cast<std::size_t>(k)] = static_cast<float>(carried);
      rays.Lengths[p] = static_cast<float>(total + carried);
    }
  }
}

void SmoothRayPaths(const TRayTraceContext& ctx, TRayPaths& rays) {
  const TFDRaster& t = *ctx.Times;
  const std::int32_t L = MaxEntries(t);
  for (std::int32_t r = 2; r <= ctx.PointCount; ++r) {
    const std::size_t p = static_cast<std::size_t>(r);
    auto& cx = rays.Columns[p];
    auto& cz = rays.Rows[p];
    // Works in place, so each point is averaged with its already smoothed predecessor: columns 1,
    // 5, 5, 9 become 1, 3, 6, 9. The first and last points keep their places.
    for (std::int32_t j = 2; j < L && cx[static_cast<std::size_t>(j + 1)] != 0 && cz[static_cast<std::size_t>(j + 1)] != 0;
         ++j) {
      const std::size_t u = static_cast<std::size_t>(j);
      cx[u] = std::min(Nearest((cx[u - 1] + cx[u + 1]) / 2.0), t.NX);
      cz[u] = std::min(Nearest((cz[u - 1] + cz[u + 1]) / 2.0), t.NZ);
    }
    if (ctx.Lengths) {
      // Lengths of the unsmoothed path must be cleared, because HalfStepLengths adds to what is
      // there.
      std::fill(rays.PointLengths[p].begin(), rays.PointLengths[p].end(), 0.0f);
      HalfStepLengths(rays, p, LastEntry(rays, p, L));
    }
  }
}

std::string ComputedPickFileBytes(const TRayTraceContext& ctx, const TComputedPickOptions& o) {
  const TFDRaster& t = *ctx.Times;
  const auto& ix = *ctx.Columns;
  const auto& iz = *ctx.Rows;
  const std::int32_t step = std::max(o.OutputStep, 1);
  const bool vertical = std::fabs(o.ReceiverZEnd - o.ReceiverZStart) > std::fabs(o.ReceiverXEnd - o.ReceiverXStart);
  std::vector<TPickRecord> picks;
  const double shotX = ctx.XMin + (ix[1] - 1) * ctx.Dx, shotDepth = ctx.ZMin + (iz[1] - 1) * ctx.Dx;
  // Trace i belongs to context point i + 1, as point 1 is the shot. An output step of 2 gives
  // traces 1, 3, 5 and so on, so trace numbers keep their gaps.
  for (std::int32_t i = 1; i < ctx.PointCount; i += step) {
    const std::size_t q = static_cast<std::size_t>(i + 1);
    TPickRecord pk{};
    pk.ShotX = shotX;
    (o.DepthIntoZ == 1 ? pk.ShotZ : pk.ShotY) = shotDepth;
    pk.RecX = ctx.XMin + (ix[q] - 1) * ctx.Dx;
    const double depth = ctx.ZMin + (iz[q] - 1) * ctx.Dx;
    (o.DepthIntoZ == 1 ? pk.RecZ : pk.RecY) = depth;
    // Distance from the start of the receiver line, plus the start coordinate along its longer
    // direction. A level line starting at x = 10 puts a receiver at x = 25 at 15 + 10 = 25.
    pk.Distance = std::hypot(pk.RecX - o.ReceiverXStart, depth - o.ReceiverZStart) +
                  (vertical ? o.ReceiverZStart : o.ReceiverXStart);
    const float time = t.At(ix[q], iz[q]);
    pk.Time = time == static_cast<float>(kUnreachedTime) ? 0.0 : time;
    pk.TraceNo = i;
    pk.Code = o.PassShot;
    pk.ShotNo = o.ShotNumber;
    picks.push_back(pk);
  }
  LineGraphHeaderRecord header{};
  StoreShortString(header.DistanceDimension, 20, o.DistanceDimension);
  StoreShortString(header.TimeDimension, 20, o.TimeDimension);
  // Must equal the number of records appended below, which go out as raw memory right behind the
  // header.
  header.NoOfPoints = static_cast<std::int32_t>(picks.size());
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes.append(reinterpret_cast<const char*>(picks.data()), picks.size() * sizeof(TPickRecord));
  return bytes;
}

bool WriteComputedPickFile(const std::string& name, const TRayTraceContext& ctx, const TComputedPickOptions& o) {
  if (platform::WriteFileSafely(name, ComputedPickFileBytes(ctx, o))) return true;
  platform::ShowError("error during opening pick file " + name);
  return false;
}

std::string RayFilePointLine(double z, double x, double t) {
  char buf[160];
  if (z == 0) z = 0; // no "-0.000000"
  if (x == 0) x = 0;
  std::snprintf(buf, sizeof buf, "%14.6f%14.6f    0.000000%14.6f /", z, x, t);
  return buf;
}

std::vector<std::string> RayFileLines(const TRayTraceContext& ctx, const TRayPaths& rays, std::int32_t outputStep,
                                      std::int32_t discretisation) {
  const TFDRaster& t = *ctx.Times;
  const std::int32_t L = MaxEntries(t), step = std::max(outputStep, 1), disc = std::max(discretisation, 1);
  std::vector<std::string> lines{"/"};
  for (std::int32_t r = 2; r <= ctx.PointCount; r += step) {
    const std::size_t p = static_cast<std::size_t>(r);
    double previous = 99999999.0;
    for (std::int32_t k = 1; k <= L; k += disc) {
      const std::int32_t col = rays.Columns[p][static_cast<std::size_t>(k)];
      const std::int32_t row = rays.Rows[p][static_cast<std::size_t>(k)];
      if (col <= 0 || row <= 0) break;
      const double time = t.At(col, row);
      // Writes only points with a strictly earlier time than the last one written, which leaves
      // out repeated points and any rise in time.
      if (time < previous) {
        lines.push_back(RayFilePointLine(ctx.ZMin + (row - 1) * ctx.Dx, ctx.XMin + (col - 1) * ctx.Dx, time));
        previous = time;
      }
    }
    lines.push_back("/");
  }
  lines.push_back("/");
  lines.push_back("/");
  return lines;
}

bool WriteRayFile(const std::string& name, const std::vector<std::string>& lines) {
  if (platform::WriteTextLines(name, lines)) return true;
  platform::ShowError("error during writing file " + name);
  return false;
}

// Continues each ray of the second file with the first-file ray it meets. With the rays A B C and
// C D E the result is A B C D E. A ray without a common point is copied whole. For passKind 4 the
// first file is copied and the second is not read.
bool MergeReflectionRayFiles(const std::string& first, const std::string& second, const std::string& result,
                             std::int32_t passKind) {
  std::vector<std::string> one, two, out;
  if (!platform::ReadTextLines(first, one)) return false;
  if (passKind == 4) {
    out = std::move(one);
  } else {
    if (!platform::ReadTextLines(second, two)) return false;
    // The first line of each text in the first-pass rays.
    std::unordered_map<std::string, std::size_t> firstAt;
    firstAt.reserve(one.size());
    // Points are matched as whole text lines, so position and time must agree in every printed
    // digit. For repeated lines emplace keeps the earliest index.
    for (std::size_t i = 0; i < one.size(); ++i) firstAt.emplace(one[i], i);
    out.push_back("/");
    // Skips the opening "/"; the outer loop ends at the first ray block without points, which the
    // closing "/" lines form.
    std::size_t pos = 1;
    while (pos < two.size() && two[pos] != "/") {
      while (pos < two.size() && two[pos] != "/") {
        out.push_back(two[pos]);
        const auto hit = firstAt.find(two[pos]);
        ++pos;
        if (hit != firstAt.end()) {
          for (std::size_t i = hit->second + 1; i < one.size() && one[i] != "/"; ++i) out.push_back(one[i]);
          while (pos < two.size() && two[pos] != "/") ++pos;
        }
      }
      out.push_back("/");
      ++pos; // the ray's "/"
    }
    out.push_back("/");
    out.push_back("/");
  }
  return WriteRayFile(result, out);
}

// Keeps the earliest time per raster point over successive calls, with 0 marking a point not yet
// set. With an offset of 3, a time of 12 stores 15, and a later call yielding 9 replaces it. A
// raster of another size is reset to 0 first.
void AccumulateWavefrontTimes(const TFDRaster& times, float offset, TFDRaster& wavefront) {
  if (wavefront.NX != times.NX || wavefront.NZ != times.NZ) wavefront.Resize(times.NX, times.NZ, 0.0f);
  for (std::int32_t i = 1; i <= times.NX; ++i)
    for (std::int32_t k = 1; k <= times.NZ; ++k) {
      const float t = times.At(i, k);
      if (!(t < static_cast<float>(kUnreachedTime))) continue;
      const float d = t + offset;
      float& w = wavefront.At(i, k);
      if (d < w || w == 0) w = d;
    }
}
