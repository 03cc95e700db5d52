/*
 * Recodes, sorts, thins and measures pick sets, each held as a block of records with a separate
 * count that the removing functions lower. The sorts by trace and distance share one Shell sort,
 * which the sort by code applies within each code; the removal of doubles and of late times share
 * one compaction helper. Where doubles are looked for among neighbours, the set must already be in
 * trace order for all of them to be found. Unless forced, the trace sort and the late-time removal
 * do nothing during difference picking. Further functions fill the shared EditValueTable, mirror a
 * line and correct a picked time for the reduction velocity.
 */
#include "interpretation/PickOperations.h"

#include "datafile/ProfileRange.h"
#include "datafile/UnitFactors.h"
#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// An unset hook counts as no difference picking.
bool DifferencePicking() { return PickOperationHooks.DifferencePick && PickOperationHooks.DifferencePick(); }

// The Shell sort the pick files have always been ordered by: which of two
// equal keys comes first is what these passes produce, and later steps
// (double removal keeps the first) depend on it.
template <typename Key> void ShellSort(std::int32_t count, TotalLineGraphRecord& picks, Key key) {
  const std::int32_t n = UsablePickCount(picks, count);
  if (n < 1) return;
  // The number of passes is the whole part of log2(n): 10 picks give 3 passes with gaps 5, 2 and
  // 1. The factor lies slightly below 1/ln 2, so without the small addend 8 picks would get 2
  // passes and the final pass with gap 1 would be lost.
  const auto passes =
      static_cast<std::int32_t>(std::trunc(std::log(static_cast<double>(n)) * 1.442695022 + 0.00001));
  std::int32_t gap = n;
  std::vector<TPickRecord>& v = picks.LineGraphValues;
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    gap /= 2;
    for (std::int32_t b = 1; b <= n - gap; ++b) {
      std::int32_t c = b;
      do {
        const std::int32_t d = c + gap;
        // Equal keys stop the exchange, so they are never swapped with each other directly. Passes
        // with a wide gap can still carry one past the other, so the sort is not stable.
        if (key(v[d - 1]) >= key(v[c - 1])) break;
        std::swap(v[d - 1], v[c - 1]);
        c -= gap;
      } while (c > 0);
    }
  }
}

// Keeps the picks for which keep(pick) holds, in their order; the block
// shrinks to the new count.
template <typename Keep> void KeepPicks(std::int32_t& count, TotalLineGraphRecord& picks, Keep keep) {
  const std::int32_t n = UsablePickCount(picks, count);
  std::vector<TPickRecord>& v = picks.LineGraphValues;
  std::int32_t out = 0;
  // The predicate also gets the number of picks kept so far, so v[out - 1] is the last one kept.
  // As out never runs ahead of i, no pick is overwritten before it has been tested.
  for (std::int32_t i = 0; i < n; ++i)
    if (keep(v[i], out)) v[out++] = v[i];
  v.resize(static_cast<std::size_t>(out));
  count = out;
}

// Without a time limit the same trace is enough. The limit itself still counts as double: with a
// limit of 2, times 10 and 12 are doubles, 10 and 12.5 are not.
bool Double(const TPickRecord& a, const TPickRecord& b, bool useTimeLimit, float timeLimit) {
  if (a.TraceNo != b.TraceNo) return false;
  return !useTimeLimit || std::abs(a.Time - b.Time) <= timeLimit;
}

} // namespace

void SetPickCodeInTraceRange(std::int32_t count, TotalLineGraphRecord& picks, std::int32_t code,
                             std::int32_t first, std::int32_t last) {
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& p = PickAt(picks, i);
    // Both ends of the range belong to it; with first above last no pick changes.
    if (p.TraceNo >= first && p.TraceNo <= last) p.Code = code;
  }
}

void ChangePickCode(std::int32_t count, TotalLineGraphRecord& picks, std::int32_t newCode,
                    std::int32_t oldCode) {
  if (count <= 0 || !Settings.PickUseCode) return;
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& p = PickAt(picks, i);
    if (p.Code == oldCode) p.Code = newCode;
  }
}

void SortPicksByTraceNumber(bool force, std::int32_t count, TotalLineGraphRecord& picks) {
  if (!force && DifferencePicking()) return;
  ShellSort(count, picks, [](const TPickRecord& p) { return +p.TraceNo; });
}

void SortPicksByDistance(std::int32_t count, TotalLineGraphRecord& picks) {
  ShellSort(count, picks, [](const TPickRecord& p) { return +p.Distance; });
}

// Orders the picks by ascending code and within each code by trace. Picks are first dealt into one
// bucket per code, then the buckets are written back: codes 5, 2, 5, 1 come out as 1, 2, 5, 5.
// Codes that no longer fit into the table keep their old order behind all the others.
void SortPicksByCode(bool force, std::int32_t count, TotalLineGraphRecord& picks) {
  const std::int32_t n = UsablePickCount(picks, count);
  if (n < 1) return;
  std::vector<TPickRecord>& v = picks.LineGraphValues;
  // The codes in order of first appearance, as far as the table reaches.
  std::vector<std::int32_t> codes;
  std::unordered_map<std::int32_t, std::size_t> slotOf;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t code = v[i].Code;
    if (slotOf.contains(code) || static_cast<std::int32_t>(codes.size()) >= kMaxSortedPickCodes) continue;
    slotOf.emplace(code, codes.size());
    codes.push_back(code);
  }
  std::vector<std::int32_t> ascending = codes;
  std::sort(ascending.begin(), ascending.end());
  std::vector<std::vector<TPickRecord>> perCode(codes.size());
  std::vector<TPickRecord> beyond;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto it = slotOf.find(v[i].Code);
    if (it == slotOf.end())
      beyond.push_back(v[i]);
    else
      perCode[it->second].push_back(v[i]);
  }
  std::size_t at = 0;
  for (std::int32_t code : ascending) {
    TotalLineGraphRecord part;
    part.LineGraphValues = std::move(perCode[slotOf[code]]);
    // The force flag is passed on, so during difference picking an unforced call groups the codes
    // but leaves the order within each code alone.
    SortPicksByTraceNumber(force, static_cast<std::int32_t>(part.LineGraphValues.size()), part);
    for (const TPickRecord& p : part.LineGraphValues)
      v[at++] = p;
  }
  // Each pick went either into one bucket or into this list, so the writing ends exactly at n.
  for (const TPickRecord& p : beyond)
    v[at++] = p;
}

void RemoveDoublePicks(std::int32_t& count, TotalLineGraphRecord& picks, bool useTimeLimit, float timeLimit,
                       std::int32_t code) {
  if (count <= 0) return;
  if (!Settings.PickUseCode) {
    // Only neighbours are compared: a pick goes when it doubles the last
    // pick kept before it.
    KeepPicks(count, picks, [&](const TPickRecord& p, std::int32_t kept) {
      // The comparison is with the last pick kept, not the last one seen: times 10, 11 and 12 on
      // one trace with a limit of 1 lose 11, but 12 stays because it is 2 away from 10. Traces 4,
      // 5, 4 lose nothing, which is why the order matters.
      return kept == 0 || !Double(picks.LineGraphValues[kept - 1], p, useTimeLimit, timeLimit);
    });
    return;
  }
  // Per code: a pick of that code goes when an earlier kept pick of the code
  // doubles it; of several doubles the first stays. Kept picks are looked up
  // by trace, so a large set is not compared pair by pair.
  std::unordered_map<std::int32_t, std::vector<double>> keptTimes;
  KeepPicks(count, picks, [&](const TPickRecord& p, std::int32_t) {
    // Picks of other codes stay and are not entered in the table, so they never make a pick of
    // this code a double.
    if (p.Code != code) return true;
    std::vector<double>& times = keptTimes[p.TraceNo];
    for (double t : times)
      if (!useTimeLimit || std::abs(t - p.Time) <= timeLimit) return false;
    times.push_back(+p.Time); // by value: the record is packed
    return true;
  });
}

bool PickSetHasTrace(std::int32_t traceNo, std::int32_t count, const TotalLineGraphRecord& picks) {
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i)
    if (PickAt(picks, i).TraceNo == traceNo) return true;
  return false;
}

void RemoveNonDoublePicks(std::int32_t& count, TotalLineGraphRecord& picks) {
  const std::int32_t n = UsablePickCount(picks, count);
  std::vector<TPickRecord>& v = picks.LineGraphValues;
  std::vector<TPickRecord> kept;
  std::int32_t i = 0;
  while (i < n) {
    // Picks are taken in pairs: of three neighbours on one trace the first two stay and the third
    // goes, while four stay as two pairs.
    if (i + 1 < n && v[i].TraceNo == v[i + 1].TraceNo) {
      kept.push_back(v[i]);
      kept.push_back(v[i + 1]);
      i += 2;
    } else {
      ++i;
    }
  }
  // Within each pair the earlier time comes first, so times 30 and 20 become 20 and 30.
  for (std::size_t k = 0; k + 1 < kept.size(); k += 2)
    if (kept[k].Time > kept[k + 1].Time) std::swap(kept[k], kept[k + 1]);
  v = std::move(kept);
  count = static_cast<std::int32_t>(v.size());
}

void RemoveLateTimePicks(bool force, std::int32_t& count, TotalLineGraphRecord& picks) {
  if (!force && DifferencePicking()) return;
  if (count <= 0) return;
  const std::int32_t n = UsablePickCount(picks, count);
  std::vector<float> times;
  for (std::int32_t i = 1; i <= std::min(n, 65000); ++i)
    times.push_back(static_cast<float>(PickAt(picks, i).Time));
  if (times.empty()) return;
  std::sort(times.begin(), times.end(), std::greater<>());
  // With an even number of picks the descending order gives the larger of the two middle times:
  // 40, 30, 20, 10 yields 30, and picks later than 30000 go. A few huge times hardly move this
  // value, as they would a mean.
  const double median = times[static_cast<std::size_t>((times.size() - 1) / 2)];
  KeepPicks(count, picks, [&](const TPickRecord& p, std::int32_t) { return !(p.Time > 1000 * median); });
}

void RemoveObliqueRayPicks(std::int32_t& count, TotalLineGraphRecord& picks, float limitAngle) {
  const std::int32_t n = UsablePickCount(picks, count);
  std::vector<TPickRecord>& v = picks.LineGraphValues;
  // The angle, in degrees, between the ray and the plane across one axis, folded at 45 so that a
  // ray along the axis and one square to it both give 0. The test for s >= 1 keeps rounding from
  // handing asin a value beyond its range.
  const auto angle = [](float part, float length) {
    const float s = std::abs(part) / length;
    float a = s >= 1 ? 90.0f : static_cast<float>(std::asin(s) * 180 / std::numbers::pi);
    if (a > 45) a = 90 - a;
    return a;
  };
  std::int32_t out = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const TPickRecord& p = v[i];
    const float dx = static_cast<float>(p.ShotX - p.RecX);
    const float dy = static_cast<float>(p.ShotY - p.RecY);
    const float dz = static_cast<float>(p.ShotZ - p.RecZ);
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    float ax = 0, ay = 0, az = 0;
    if (length > 0) {
      ax = angle(dx, length);
      ay = angle(dy, length);
      az = angle(dz, length);
    }
    // One angle at the limit is enough to drop the pick. Differences of 3, 0 and 4 give about
    // 36.9, 0 and 36.9 degrees, so a limit of 30 drops the pick and 40 keeps it. No angle exceeds
    // 45, so a higher limit drops nothing.
    if (ax >= limitAngle || ay >= limitAngle || az >= limitAngle) continue;
    v[out++] = p;
  }
  // The block keeps its size here; only the count shrinks.
  count = out;
}

void ExtractChannelPicks(const TotalLineGraphRecord& source, TotalLineGraphRecord& target,
                         std::int32_t sourceCount, std::int32_t& targetCount, std::int32_t first,
                         std::int32_t last, std::int32_t channels, std::int32_t channel) {
  ClearPickSet(target, targetCount);
  if (channels < 1) return;
  const std::int32_t n = UsablePickCount(source, sourceCount);
  for (std::int32_t i = std::max(first, 1); i <= std::min(last, n); ++i) {
    const TPickRecord& p = PickAt(source, i);
    // Channels count from 0 here: with 24 channels, channel 0 takes traces 1, 25, 49 and so on.
    // The bounds first and last are pick indices, not trace numbers.
    if ((p.TraceNo - 1) % channels == channel) AppendPick(target, targetCount, p);
  }
}

void GetPickSetExtent(std::int32_t count, const TotalLineGraphRecord& picks, float& minDistance,
                      float& maxDistance, float& minTime, float& maxTime, float& minAmplitude,
                      float& maxAmplitude, float& firstShotX) {
  const std::int32_t n = UsablePickCount(picks, count);
  // An empty set leaves all results as the caller passed them, so they need values beforehand.
  if (n < 1) return;
  const TPickRecord& p1 = PickAt(picks, 1);
  minDistance = maxDistance = static_cast<float>(p1.Distance);
  minTime = maxTime = static_cast<float>(p1.Time);
  minAmplitude = maxAmplitude = p1.Amplitude;
  for (std::int32_t i = 2; i <= n; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    minDistance = std::min(minDistance, static_cast<float>(p.Distance));
    maxDistance = std::max(maxDistance, static_cast<float>(p.Distance));
    minTime = std::min(minTime, static_cast<float>(p.Time));
    maxTime = std::max(maxTime, static_cast<float>(p.Time));
    minAmplitude = std::min(minAmplitude, +p.Amplitude);
    maxAmplitude = std::max(maxAmplitude, +p.Amplitude);
  }
  firstShotX = static_cast<float>(p1.ShotX);
}

void ExchangeSourceReceiver(std::int32_t count, TotalLineGraphRecord& picks) {
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& p = PickAt(picks, i);
    // The copy is needed because the shot fields are overwritten before the receiver fields are
    // filled from them.
    const TPickRecord q = p;
    p.ShotX = q.RecX;
    p.ShotY = q.RecY;
    p.ShotZ = q.RecZ;
    p.RecX = q.ShotX;
    p.RecY = q.ShotY;
    p.RecZ = q.ShotZ;
  }
}

void CopyPicksToEditValues(std::int32_t count, const TotalLineGraphRecord& picks, bool showWarning) {
  const std::int32_t n = UsablePickCount(picks, count);
  // A set that fits is copied whole; otherwise every k-th pick is taken, with k large enough to
  // stay within the table. With a capacity of 1000, 2500 picks give k = 3 and 833 values.
  const std::int32_t k = n < kEditValueCapacity + 1 ? 1 : n / kEditValueCapacity + 1;
  if (k > 1 && showWarning)
    platform::ShowWarning("max.number " + std::to_string(kEditValueCapacity) +
                          " of edit values reached - picks are automatically smoothed");
  TEditValueTable& t = EditValueTable;
  t.EditValueCount = 0;
  for (std::int32_t i = 1; i <= n && t.EditValueCount < kEditValueCapacity; ++i) {
    if (i % k != 0) continue;
    const std::size_t e = static_cast<std::size_t>(t.EditValueCount++);
    const TPickRecord& p = PickAt(picks, i);
    t.EditValueTimes[e] = static_cast<float>(p.Time);
    t.EditValuePositions[e] = static_cast<float>(p.Distance);
    if (Header.TraceIncrement > 0)
      t.EditValueTraceNumbers[e] = platform::Round32Plus(
          (t.EditValuePositions[e] - ProfileRange.ProfileStart) / Header.TraceIncrement, 1);
  }
}

// Mirrors the line about its middle: from 0 to 100 with 101 traces, distance 30 on trace 31
// becomes 70 on trace 71. The records keep their places, so a set in ascending trace order is
// descending afterwards.
void FlipPicksInX(std::int32_t count, TotalLineGraphRecord& picks, double start, double end,
                  std::int32_t traces) {
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& p = PickAt(picks, i);
    p.Distance = end - p.Distance + start;
    p.TraceNo = traces - p.TraceNo + 1;
  }
}

void CorrectPickTimeForReduction(double mouseDistance, double pickDistance, double& time) {
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const double v = static_cast<double>(Settings.PlotVelocity) * factor;
  // Without a reduction velocity the time stays as it is, which also avoids dividing by zero.
  if (v == 0) return;
  const double shift = (pickDistance - mouseDistance) / v;
  // The sign follows the side of the shot the mouse is on, so a pick farther out than the mouse
  // gains time on both sides. With the shot at 0 and v = 2, mouse 100 and pick 104 add 2, and so
  // do -100 and -104.
  time += mouseDistance - Header.ShotPosition >= 0 ? shift : -shift;
}
