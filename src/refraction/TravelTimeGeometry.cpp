/*
 * Rewrites the coordinates, and in one routine the times, of a pick set in place. For topography a
 * table is read into a surface split at x = 0, and each old x is then taken as a length along that
 * surface and looked up on it. Projection and lateral correction use horizontal distances only.
 * Picks are numbered from 1, and the routines that change them first cut the count with
 * UsablePickCount. As results replace their inputs, a second run starts from converted positions.
 */
#include "refraction/TravelTimeGeometry.h"

#include "base/NumericRoutines.h"
#include "interpretation/PickExportsAscii.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "refraction/TravelTimeSets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// Runs of separators collapse, so an empty field vanishes: "1,,2" gives two tokens. '\r' separates
// too, because the table is opened in binary mode and keeps its CRLF ends.
std::vector<std::string> TableTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

std::int32_t Sign(double v) { return SignOf(static_cast<float>(v)); }

} // namespace

// from_chars takes no leading '+', so it is stepped over first. The ptr == end test rejects "12m",
// but value may already hold 12 by then; use it only after true.
bool ParseTableNumber(const std::string& token, double& value) {
  const char* end = token.data() + token.size();
  const char* begin = token.data();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end;
}

bool ReadXZTopography(const std::string& file, bool altitudesToDepths, double reference, TSurfaceProfile& profile,
                      bool& opened) {
  profile = TSurfaceProfile{};
  std::ifstream f(platform::ResolveExisting(file), std::ios::binary);
  opened = static_cast<bool>(f);
  if (!opened) return false;
  bool origin = false;
  for (std::string line; std::getline(f, line);) {
    const std::vector<std::string> t = TableTokens(line);
    double x = 0, z = 0;
    if (t.size() < 2 || !ParseTableNumber(t[0], x) || !ParseTableNumber(t[1], z)) continue;
    // The side and origin tests below compare with exactly 0, so a tiny rounding remainder is made
    // 0 first.
    if (std::fabs(x) <= 1e-20) x = 0;
    if (altitudesToDepths) z = reference - z;
    // Reading stops as soon as either side is full; the points read so far are kept.
    if (profile.NonNegative.size() >= kMaxSurfacePoints || profile.NonPositive.size() >= kMaxSurfacePoints) break;
    // A point at x = 0 goes to both sides, so each side can start its walk at the origin.
    if (x >= 0) profile.NonNegative.emplace_back(x, z);
    if (x <= 0) profile.NonPositive.emplace_back(x, z);
    origin = origin || x == 0;
  }
  // The stable sort keeps points of equal x in file order, which preserves the course of a
  // vertical step.
  std::stable_sort(profile.NonNegative.begin(), profile.NonNegative.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::stable_sort(profile.NonPositive.begin(), profile.NonPositive.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  return origin;
}

// Adds up segment lengths until they reach |d|, then interpolates back from the segment's end.
// With points (0,0) and (3,4), d = 2.5 gives length 5, c = 0.5 and the point (1.5, 2).
std::pair<double, double> SurfacePointAtDistance(const TSurfaceProfile& profile, double d) {
  const auto& side = d >= 0 ? profile.NonNegative : profile.NonPositive;
  const double a = std::fabs(d);
  if (side.empty()) return {d, 0};
  double previous = 0, length = 0;
  for (std::size_t k = 0; k < side.size(); ++k) {
    if (k > 0) {
      const double dx = side[k].first - side[k - 1].first, dz = side[k].second - side[k - 1].second;
      length = previous + std::sqrt(dx * dx + dz * dz);
    }
    if (length >= a) {
      // k == 0 has no earlier point to interpolate from. Past this line previous < a < length
      // holds, so the division cannot be by zero.
      if (length == a || k == 0) return side[k];
      const double c = (length - a) / (length - previous);
      return {side[k].first + (side[k - 1].first - side[k].first) * c,
              side[k].second + (side[k - 1].second - side[k].second) * c};
    }
    previous = length;
  }
  // Beyond the last point the surface runs on level: with (0,0) and (3,4), d = 7 leaves 2 over and
  // gives (5, 4).
  const auto& last = side.back();
  const double beyond = a - length;
  return {d >= 0 ? last.first + beyond : last.first - beyond, last.second};
}

bool CheckXZTopographyLine() {
  const std::int32_t count = UsablePickCount(WorkingSet(), WorkingCount());
  if (count == 0) {
    platform::ShowError("no traveltimes loaded");
    return false;
  }
  // Applying the topography changes x and z only, so every receiver must share the y of the first
  // pick's shot, within 1e-6.
  const double y = PickAt(WorkingSet(), 1).ShotY;
  for (std::int32_t i = 1; i <= count; ++i)
    if (std::fabs(PickAt(WorkingSet(), i).RecY - y) > 1e-6) {
      platform::ShowError("all traveltimes must be strictly orientated in x-direction");
      return false;
    }
  return true;
}

bool ApplyXZTopography(const std::string& file, bool altitudesToDepths, float reference) {
  // Must come before the loop below, which overwrites the coordinates.
  TakeTravelTimeUndoCopy();
  TSurfaceProfile profile;
  bool opened = false;
  const bool origin = ReadXZTopography(file, altitudesToDepths, reference, profile, opened);
  if (!opened) {
    platform::ShowError("error during opening ascii-file " + file);
    return false;
  }
  if (!origin) {
    platform::ShowError("xz topography must have a value at x=0");
    return false;
  }
  // A reference: the trimmed count is stored back for the working set.
  std::int32_t& count = WorkingCount();
  count = UsablePickCount(WorkingSet(), count);
  for (std::int32_t i = 1; i <= count; ++i) {
    TPickRecord& p = PickAt(WorkingSet(), i);
    // Both lookups use the old x values as surface distances, before the horizontal positions
    // replace them.
    const auto shot = SurfacePointAtDistance(profile, p.ShotX), receiver = SurfacePointAtDistance(profile, p.RecX);
    p.ShotX = shot.first;
    p.ShotZ = shot.second;
    p.RecX = receiver.first;
    p.RecZ = receiver.second;
  }
  ResetTravelTimePlotRange(WorkingSet(), count, true);
  return true;
}

std::string ProjectionTableFileName(const std::string& name) {
  const std::string component = platform::SafeFileNameComponent(name);
  if (component.empty()) return "";
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), component + ".DST");
}

bool ProjectTravelTimesOnX(TotalLineGraphRecord& set, std::int32_t count, TProjectionOrigin origin,
                           double startDistance, const std::string& dstName) {
  count = UsablePickCount(set, count);
  if (count == 0) return true;
  double x0 = PickAt(set, 1).RecX, y0 = PickAt(set, 1).RecY;
  for (std::int32_t i = 2; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    // Strict comparisons: among receivers with equal extremes the first one stays the origin.
    const bool take = (origin == TProjectionOrigin::MinX && p.RecX < x0) ||
                      (origin == TProjectionOrigin::MinY && p.RecY < y0) ||
                      (origin == TProjectionOrigin::MaxX && p.RecX > x0) ||
                      (origin == TProjectionOrigin::MaxY && p.RecY > y0);
    if (take) x0 = p.RecX, y0 = p.RecY;
  }
  const std::int32_t sx = Sign(PickAt(set, count).RecX - x0), sy = Sign(PickAt(set, count).RecY - y0);
  // Gives the distance its side of the origin. For the minimum and maximum origins it grows
  // positive towards the rest of the line. With FirstReceiver only a shot can be negative, when
  // both its x and y signs differ from those of the last receiver: origin (0,0), last receiver
  // (30,40), shot (-3,-4) gives -5.
  const auto sign = [&](double x, double y, bool shot) -> std::int32_t {
    switch (origin) {
    case TProjectionOrigin::FirstReceiver:
      return shot && Sign(x - x0) != sx && Sign(y - y0) != sy ? -1 : 1;
    case TProjectionOrigin::MinX: return Sign(x - x0);
    case TProjectionOrigin::MinY: return Sign(y - y0);
    case TProjectionOrigin::MaxX: return Sign(x0 - x);
    case TProjectionOrigin::MaxY: return Sign(y0 - y);
    }
    return 1;
  };
  const int w = Settings.PickPlaces, d = Settings.PickDecimalPlaces;
  std::string table;
  for (std::int32_t i = 1; i <= count; ++i) {
    TPickRecord& p = PickAt(set, i);
    const double r = sign(p.RecX, p.RecY, false) * std::hypot(p.RecX - x0, p.RecY - y0) + startDistance;
    const double s = sign(p.ShotX, p.ShotY, true) * std::hypot(p.ShotX - x0, p.ShotY - y0) + startDistance;
    // The row must be built before the assignments below, since it records the coordinates they
    // overwrite next to the new receiver distance.
    if (!dstName.empty()) {
      char number[16];
      std::snprintf(number, sizeof number, "%6d", i);
      table += number + FixedField(r, w, d) + FixedField(p.ShotX, w, d) + FixedField(p.ShotY, w, d) +
               FixedField(p.RecX, w, d) + FixedField(p.RecY, w, d) + FixedField(p.ShotZ, w, d) +
               FixedField(p.RecZ, w, d) + "\r\n";
    }
    p.RecX = r;
    p.RecY = 0;
    p.ShotX = s;
    p.ShotY = 0;
  }
  if (dstName.empty()) return true;
  const std::string file = ProjectionTableFileName(dstName);
  // An unusable name gives an empty path and is reported like a failed write, with the name as
  // typed.
  if (file.empty() || !platform::WriteFileSafely(file, table)) {
    platform::ShowError("error during writing outputfile " + (file.empty() ? dstName : file));
    return false;
  }
  return true;
}

void CorrectLateralOffset(TotalLineGraphRecord& set, std::int32_t count) {
  count = UsablePickCount(set, count);
  for (std::int32_t i = 1; i <= count; ++i) {
    TPickRecord& p = PickAt(set, i);
    const double dx = p.RecX - p.ShotX, h = std::hypot(dx, p.RecY - p.ShotY);
    // The receiver keeps its side of the shot; dx = 0 counts as the positive side. Shot (10,0) and
    // receiver (13,4) have offset 5, so the receiver moves to x = 15.
    p.RecX = dx >= 0 ? p.ShotX + h : p.ShotX - h;
    p.RecY = 0;
    p.ShotY = 0;
  }
}

void MoveShotTimes(TotalLineGraphRecord& set, std::int32_t count, float shift, std::int32_t first,
                   std::int32_t last) {
  count = UsablePickCount(set, count);
  for (std::int32_t i = 1; i <= count; ++i) {
    TPickRecord& p = PickAt(set, i);
    // Both ends are included; with first > last no pick changes.
    if (p.ShotNo >= first && p.ShotNo <= last) p.Time += shift;
  }
}
