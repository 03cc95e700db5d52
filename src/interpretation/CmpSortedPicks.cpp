/*
 * Translates between the traces of a data file and those of its CMP-sorted display, using one
 * shared record that ShowCmpSortedPicks fills and HideCmpSortedPicks resets. One table leads from
 * a sorted trace to its data trace, the other from a data trace to the first sorted trace holding
 * it; numbers count from 1, and 0 means no match. Whole pick sets can be moved onto the sorted
 * traces and back, and both moves need the same tables in place.
 */
#include "interpretation/CmpSortedPicks.h"

#include <algorithm>

void ShowCmpSortedPicks(const std::vector<std::int32_t>& sortedTraceMap, std::int32_t sortedCount,
                        const std::vector<double>& traceDistances, double sortedStart,
                        double sortedIncrement) {
  TCmpSortedPicksGlobals& c = CmpSortedPicks;
  // A count below 0 or above the map's size is cut to fit, so the copy stays inside the map.
  const std::size_t n = static_cast<std::size_t>(
      std::clamp<std::int64_t>(sortedCount, 0, static_cast<std::int64_t>(sortedTraceMap.size())));
  c.SortedTraceMap.assign(sortedTraceMap.begin(), sortedTraceMap.begin() + static_cast<std::ptrdiff_t>(n));
  c.TraceDistances = traceDistances;
  c.FirstSortedTrace.assign(traceDistances.size(), 0);
  // From the back, so that the first sorted trace of a data-file trace is
  // the one kept.
  for (std::size_t j = n; j-- > 0;) {
    // The map {2, 1, 2} with two data traces ends as {2, 1}: data trace 2 first gets 3, then 1
    // overwrites it.
    const std::int32_t trace = c.SortedTraceMap[j];
    // Entries of 0 or beyond the known distances get no way back from data trace to sorted trace.
    if (trace >= 1 && static_cast<std::size_t>(trace) <= c.FirstSortedTrace.size())
      c.FirstSortedTrace[static_cast<std::size_t>(trace - 1)] = static_cast<std::int32_t>(j + 1);
  }
  c.SortedStart = sortedStart;
  c.SortedIncrement = sortedIncrement;
  c.Shown = true;
}

// The tables are emptied too, so later trace lookups answer 0.
void HideCmpSortedPicks() { CmpSortedPicks = TCmpSortedPicksGlobals{}; }

bool CmpSortedWindow(int window) { return CmpSortedPicks.Shown && window == 1; }

double SortedTraceDistance(std::int32_t sortedTrace) {
  const TCmpSortedPicksGlobals& c = CmpSortedPicks;
  return c.SortedStart + (sortedTrace - 1) * c.SortedIncrement;
}

std::int32_t FindFirstTraceOfCmp(std::int32_t cmp, double& distance) {
  const std::vector<std::int32_t>& first = CmpSortedPicks.FirstSortedTrace;
  if (cmp < 1 || static_cast<std::size_t>(cmp) > first.size()) return 0;
  const std::int32_t j = first[static_cast<std::size_t>(cmp - 1)];
  if (j >= 1) distance = SortedTraceDistance(j);
  return j;
}

std::int32_t DataTraceOfSortedTrace(std::int32_t sortedTrace) {
  const std::vector<std::int32_t>& map = CmpSortedPicks.SortedTraceMap;
  if (sortedTrace < 1 || static_cast<std::size_t>(sortedTrace) > map.size()) return 0;
  return map[static_cast<std::size_t>(sortedTrace - 1)];
}

std::int32_t CmpDataTraceCount() { return static_cast<std::int32_t>(CmpSortedPicks.TraceDistances.size()); }

double CmpDataTraceDistance(std::int32_t trace) {
  if (trace < 1 || trace > CmpDataTraceCount()) return 0;
  return CmpSortedPicks.TraceDistances[static_cast<std::size_t>(trace - 1)];
}

bool PickDisplayDistance(const TPickRecord& p, int window, double& distance) {
  if (!CmpSortedWindow(window)) {
    distance = p.Distance;
    return true;
  }
  return FindFirstTraceOfCmp(p.TraceNo, distance) != 0;
}

void PicksOntoSortedTraces(TotalLineGraphRecord& picks, std::int32_t count) {
  count = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= count; ++i) {
    TPickRecord& p = PickAt(picks, i);
    // The record is packed: the distance goes through a local, not a reference to the field.
    double distance = p.Distance;
    const std::int32_t j = FindFirstTraceOfCmp(p.TraceNo, distance);
    p.Distance = distance;
    // Negating keeps the data trace recoverable. With j = 0 the distance written back above is
    // still the pick's own.
    p.TraceNo = j >= 1 ? j : -p.TraceNo;
  }
}

void PicksBackToDataTraces(TotalLineGraphRecord& picks, std::int32_t count) {
  count = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= count; ++i) {
    TPickRecord& p = PickAt(picks, i);
    if (p.TraceNo <= 0) {
      p.TraceNo = -p.TraceNo;
      continue;
    }
    // With the map {3, 2, 2}, a pick of data trace 2 was put on sorted trace 2, and this returns 2
    // again.
    const std::int32_t trace = DataTraceOfSortedTrace(p.TraceNo);
    if (trace < 1) continue;
    p.TraceNo = trace;
    p.Distance = CmpDataTraceDistance(trace);
  }
}
