// The operations every pick tool applies to a pick set in place: sorting,
// removing doubles, unpaired or late picks, changing codes, extracting a
// channel, extents, exchanging source and receiver, handing picks to the
// edit-value table. Indexes are 1-based; the count is authoritative.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <functional>

struct TPickOperationHooks {
  // The 2D window's "difference pick" kind is checked: sorting and the
  // late-time removal leave such picks in their pairs (unless forced).
  std::function<bool()> DifferencePick;
};
inline TPickOperationHooks PickOperationHooks;

// Most distinct codes SortPicksByCode orders; picks of further codes keep
// their order after the sorted ones.
inline constexpr std::int32_t kMaxSortedPickCodes = 65000;

void SetPickCodeInTraceRange(std::int32_t count, TotalLineGraphRecord& picks, std::int32_t code,
                             std::int32_t first, std::int32_t last);
void ChangePickCode(std::int32_t count, TotalLineGraphRecord& picks, std::int32_t newCode,
                    std::int32_t oldCode);
// Shell sorts of whole records; equal keys end up as these passes leave them.
void SortPicksByTraceNumber(bool force, std::int32_t count, TotalLineGraphRecord& picks);
void SortPicksByDistance(std::int32_t count, TotalLineGraphRecord& picks);
void SortPicksByCode(bool force, std::int32_t count, TotalLineGraphRecord& picks);
void RemoveDoublePicks(std::int32_t& count, TotalLineGraphRecord& picks, bool useTimeLimit, float timeLimit,
                       std::int32_t code);
bool PickSetHasTrace(std::int32_t traceNo, std::int32_t count, const TotalLineGraphRecord& picks);
void RemoveNonDoublePicks(std::int32_t& count, TotalLineGraphRecord& picks);
void RemoveLateTimePicks(bool force, std::int32_t& count, TotalLineGraphRecord& picks);
void RemoveObliqueRayPicks(std::int32_t& count, TotalLineGraphRecord& picks, float limitAngle);
void ExtractChannelPicks(const TotalLineGraphRecord& source, TotalLineGraphRecord& target,
                         std::int32_t sourceCount, std::int32_t& targetCount, std::int32_t first,
                         std::int32_t last, std::int32_t channels, std::int32_t channel);
void GetPickSetExtent(std::int32_t count, const TotalLineGraphRecord& picks, float& minDistance,
                      float& maxDistance, float& minTime, float& maxTime, float& minAmplitude,
                      float& maxAmplitude, float& firstShotX);
void ExchangeSourceReceiver(std::int32_t count, TotalLineGraphRecord& picks);
void CopyPicksToEditValues(std::int32_t count, const TotalLineGraphRecord& picks, bool showWarning);
// Mirrors the picks along the line (the 2D window's "x-flip"): distance :=
// end - distance + start, trace number := traces - trace number + 1.
// In the reduced-time display a pick taken at the mouse's distance is placed
// at its trace's distance: the time moves with the reduction line between
// the two (v = PlotVelocity in the velocity unit; nothing when v = 0).
void CorrectPickTimeForReduction(double mouseDistance, double pickDistance, double& time);

void FlipPicksInX(std::int32_t count, TotalLineGraphRecord& picks, double start, double end,
                  std::int32_t traces);
