/*
 * Converts between the trace number and the distance of each pick, in place. The regular grid
 * given by Header.TraceIncrement and ProfileRange.ProfileStart serves both directions, while
 * trace-header distances allow only the way from distance to trace.
 */
#include "interpretation/PickTraceNumbers.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "model/PlotSettings.h"
#include "platform/Rounding.h"

void UpdatePickTraceNumbers(TotalLineGraphRecord& picks, std::int32_t count) {
  const std::int32_t n = UsablePickCount(picks, count);
  if (PlotSettings.UseTraceHeaderDistances) {
    for (std::int32_t i = 1; i <= n; ++i) {
      TPickRecord& pick = PickAt(picks, i);
      // The record is packed: work on copies of its fields.
      std::int32_t trace = pick.TraceNo;
      // This copy is not written back, so the pick's own distance stays as it was.
      double distance = pick.Distance;
      FindTraceNearestDistance(trace, TraceHeaderArrays.PrimaryTraceDistances, true,
                               static_cast<float>(pick.Distance), distance, Header.DataFileNames[1]);
      pick.TraceNo = trace;
    }
    return;
  }
  // Guards the division below; the negated test also stops a NaN increment.
  if (!(Header.TraceIncrement > 0)) return;
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& pick = PickAt(picks, i);
    // With start 10 and increment 0.5, distance 12.6 gives 5.2, rounds to 5 and becomes trace 6.
    pick.TraceNo = platform::Round32Plus(
        (pick.Distance - ProfileRange.ProfileStart) / static_cast<long double>(Header.TraceIncrement), 1);
  }
}

void UpdatePickDistances(TotalLineGraphRecord& picks, std::int32_t count) {
  if (PlotSettings.UseTraceHeaderDistances) {
    UpdatePickTraceNumbers(picks, count);
    return;
  }
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& pick = PickAt(picks, i);
    // Trace 6 with start 10 and increment 0.5 gives 12.5, so a pick numbered from 12.6 moves onto
    // the trace grid.
    pick.Distance =
        (static_cast<double>(pick.TraceNo) - 1) * Header.TraceIncrement + ProfileRange.ProfileStart;
  }
}
