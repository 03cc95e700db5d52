/*
 * Compares measured picks with computed ones and derives a pick set from a model raster. Pairing
 * gives each measured pick the index of one computed pick or -1; the statistics rest on those
 * indices alone, and the text lines on the statistics. Distances reach the computed picks through
 * a separate nearest-neighbour search that ignores the pairing and its tolerance. The raster walk
 * reads two column files in step. No state is kept between calls.
 */
#include "traveltimes/TravelTimeComparison.h"

#include "modelling/FDRasterFiles.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool Within(double a, double b, double t) { return std::fabs(a - b) <= t; }

bool Pairs(const TPickRecord& d, const TPickRecord& c, const TPairingOptions& o) {
  const double t = o.Tolerance;
  if (o.AllCoordinates)
    return Within(d.ShotX, c.ShotX, t) && Within(d.RecX, c.RecX, t) && Within(d.ShotY, c.ShotY, t) &&
           Within(d.RecY, c.RecY, t) && Within(d.ShotZ, c.ShotZ, t) && Within(d.RecZ, c.RecZ, t);
  if (o.ProjectAxis == 1) return Within(d.ShotY, c.ShotY, t) && Within(d.RecY, c.RecY, t);
  if (o.ProjectAxis == 2) return Within(d.ShotZ, c.ShotZ, t) && Within(d.RecZ, c.RecZ, t);
  return Within(d.ShotX, c.ShotX, t) && Within(d.RecX, c.RecX, t);
}

// The shot and receiver coordinates the index is sorted on.
std::pair<double, double> Key(const TPickRecord& p, const TPairingOptions& o) {
  // The key must use coordinates that Pairs also tests, or the range search would miss partners.
  // With AllCoordinates that is x, and y and z are left to Pairs.
  if (!o.AllCoordinates && o.ProjectAxis == 1) return {p.ShotY, p.RecY};
  if (!o.AllCoordinates && o.ProjectAxis == 2) return {p.ShotZ, p.RecZ};
  return {p.ShotX, p.RecX};
}

struct TEntry {
  double Shot, Receiver;
  std::int32_t Index;
  bool operator<(const TEntry& e) const {
    if (Shot != e.Shot) return Shot < e.Shot;
    if (Receiver != e.Receiver) return Receiver < e.Receiver;
    return Index < e.Index;
  }
};

std::string General7(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

} // namespace

std::vector<std::int32_t> PairTravelTimes(const TPickRecord* data, std::int32_t dataCount, const TPickRecord* calc,
                                          std::int32_t calcCount, const TPairingOptions& o) {
  std::vector<std::int32_t> partner(static_cast<std::size_t>(std::max(dataCount, 0)), -1);
  // The computed picks sorted by shot, then receiver coordinate: the
  // candidates of a measured pick are, for each shot position within the
  // tolerance, one range of receivers; the smallest set index among those
  // that pair is the first partner in the set's order.
  std::vector<TEntry> index;
  index.reserve(static_cast<std::size_t>(std::max(calcCount, 0)));
  for (std::int32_t j = 0; j < calcCount; ++j) {
    const auto [s, r] = Key(calc[j], o);
    index.push_back({s, r, j});
  }
  std::sort(index.begin(), index.end());
  const double t = o.Tolerance;
  for (std::int32_t i = 0; i < dataCount; ++i) {
    const TPickRecord& d = data[i];
    // A measured pick whose shot and receiver coincide exactly keeps -1 and so stays out of the
    // statistics.
    if (std::fabs(d.ShotX - d.RecX) + std::fabs(d.ShotY - d.RecY) + std::fabs(d.ShotZ - d.RecZ) == 0) continue;
    if (o.HighlightedShotOnly && d.ShotNo != o.HighlightedShot) continue;
    const auto [ks, kr] = Key(d, o);
    std::int32_t best = -1;
    // The probe sorts before every entry at ks - t, so this bound is inclusive like the test in
    // Pairs.
    auto group = std::lower_bound(index.begin(), index.end(), TEntry{ks - t, -1e308, INT32_MIN});
    while (group != index.end() && group->Shot <= ks + t) {
      // Receivers are sorted only within one exact shot value, so each pass takes one such group.
      // With shots 10, 10, 12, key 11 and tolerance 1, two groups are searched.
      const auto groupEnd = std::upper_bound(group, index.end(), TEntry{group->Shot, 1e308, INT32_MAX});
      for (auto it = std::lower_bound(group, groupEnd, TEntry{group->Shot, kr - t, INT32_MIN});
           it != groupEnd && it->Receiver <= kr + t; ++it)
        if ((best < 0 || it->Index < best) && Pairs(d, calc[it->Index], o)) best = it->Index;
      group = groupEnd;
    }
    partner[static_cast<std::size_t>(i)] = best;
  }
  return partner;
}

TTravelTimeDifferences TravelTimeDifferences(const TPickRecord* data, std::int32_t dataCount, const TPickRecord* calc,
                                             std::int32_t calcCount, const TPairingOptions& o) {
  TTravelTimeDifferences r;
  const std::vector<std::int32_t> partner = PairTravelTimes(data, dataCount, calc, calcCount, o);
  double sum = 0, sumAbs = 0, sumSq = 0;
  for (std::int32_t i = 0; i < dataCount; ++i) {
    const std::int32_t j = partner[static_cast<std::size_t>(i)];
    if (j < 0) continue;
    // Positive means the measured time is later. Differences 3 and -1 give mean 1, mean absolute 2
    // and Rms sqrt(5), about 2.24.
    const double d = data[i].Time - calc[j].Time;
    sum += d, sumAbs += std::fabs(d), sumSq += d * d;
    r.SmallestAbsolute = std::min(r.SmallestAbsolute, static_cast<float>(std::fabs(d)));
    r.LargestAbsolute = std::max(r.LargestAbsolute, static_cast<float>(std::fabs(d)));
    ++r.Pairs;
  }
  // Without pairs the means stay 0 and the extremes keep their start values of 1e20 and -1e20.
  if (r.Pairs > 0) {
    r.MeanDifference = static_cast<float>(sum / r.Pairs);
    r.MeanAbsoluteDifference = static_cast<float>(sumAbs / r.Pairs);
    r.Rms = static_cast<float>(std::sqrt(sumSq / r.Pairs));
  }
  return r;
}

void SynchronizePickDistances(TPickRecord* computed, std::int32_t count, const TPickRecord* data,
                              std::int32_t dataCount, std::int32_t axis) {
  if (dataCount < 1) return;
  const auto shot = [axis](const TPickRecord& p) { return axis == 1 ? p.ShotY : axis == 2 ? p.ShotZ : p.ShotX; };
  const auto receiver = [axis](const TPickRecord& p) { return axis == 1 ? p.RecY : axis == 2 ? p.RecZ : p.RecX; };
  // The measured picks sorted by shot coordinate: a pick whose shot alone
  // lies farther than the best measure so far cannot win, so the search
  // runs outwards from the computed pick's shot and stops there.
  std::vector<std::pair<double, std::int32_t>> order;
  order.reserve(static_cast<std::size_t>(dataCount));
  for (std::int32_t d = 0; d < dataCount; ++d) order.emplace_back(shot(data[d]), d);
  std::sort(order.begin(), order.end());
  for (std::int32_t c = 0; c < count; ++c) {
    TPickRecord& p = computed[c];
    const double s = shot(p), r = receiver(p);
    double best = 1e20;
    std::int32_t winner = -1;
    const auto consider = [&](std::int32_t d) {
      const double m = std::fabs(s - shot(data[d])) + std::fabs(r - receiver(data[d]));
      // Picks are visited by shot coordinate and not in set order, so ties must compare indices
      // for the last one to win.
      if (m < best || (m == best && d > winner)) best = m, winner = d;
    };
    const auto start = std::lower_bound(order.begin(), order.end(), std::make_pair(s, INT32_MIN));
    // A shot at exactly the best measure can still win by its higher index. With s = 10 and best =
    // 4, a shot at 14 is examined and one at 15 ends the run.
    for (auto it = start; it != order.end() && it->first - s <= best; ++it) consider(it->second);
    // The iterator steps before it is read, since start was handled above or is the end. The best
    // measure carries over and shortens this run.
    for (auto it = start; it != order.begin();) {
      --it;
      if (s - it->first > best) break;
      consider(it->second);
    }
    if (winner >= 0) p.Distance = static_cast<float>(data[winner].Distance);
  }
}

std::vector<std::string> TravelTimeDifferenceLines(const TTravelTimeDifferences& d, std::int32_t dataCount) {
  return {"total absolute timedifference: " + General7(d.MeanAbsoluteDifference) + " ",
          "total timedifference: " + General7(d.MeanDifference) + " ", "RMS deviation: " + General7(d.Rms) + " ",
          "nr. of identical positions: " + std::to_string(d.Pairs) + " of max. " + std::to_string(dataCount) + " "};
}

bool ModelPickSet(const std::string& fdp, const std::string& fdi, std::int32_t nx, std::int32_t nz, double dx,
                  double x0, std::int32_t waveCode, bool depths, double lightVelocity, std::vector<TPickRecord>& picks) {
  picks.clear();
  TRasterColumnReader p, l;
  if (!p.Open(fdp, RasterFieldWidth) || !l.Open(fdi, 12)) {
    platform::ShowError("error during assigning raster files");
    return false;
  }
  // An empty or unscaled grid counts as success with no picks.
  if (nx < 1 || nz < 1 || !(dx > 0)) return true;
  std::vector<float> v(static_cast<std::size_t>(nz) + 1), layer(static_cast<std::size_t>(nz) + 1);
  for (std::int32_t m = 1; m <= nx; ++m) {
    // Both readers must advance together, one column per pass. Of the nz + 1 values read, the
    // first nz are used.
    p.ReadColumn(v.data(), nz + 1);
    l.ReadColumn(layer.data(), nz + 1);
    double sum = 0;
    // Columns begin as layer 1, so a top point with another number gives a pick at once.
    std::int32_t previous = 1;
    for (std::int32_t i = 1; i <= nz; ++i) {
      double value = v[static_cast<std::size_t>(i - 1)];
      const std::int32_t n = static_cast<std::int32_t>(layer[static_cast<std::size_t>(i - 1)]);
      // From here value is a velocity; a permittivity of 0 or less is left as it is and adds no
      // time below.
      if (waveCode > 4) value *= 0.001;
      else if (value > 0) value = lightVelocity / std::sqrt(value);
      // Velocity 2 turns 2 * dx / value into dx, so sum becomes a depth. With dx 0.5 and layers 1,
      // 1, 2 the pick falls on the third point at 1.5; at velocity 0.1 its time is 30.
      if (depths) value = 2;
      if (value > 0) sum += 2 * dx / value;
      if (n != previous) {
        TPickRecord k{};
        k.ShotX = k.RecX = k.Distance = (m - 1) * dx + x0;
        k.Time = sum;
        k.Amplitude = static_cast<float>(value);
        k.TraceNo = m;
        k.Code = n;
        picks.push_back(k);
      }
      previous = n;
    }
  }
  return true;
}
