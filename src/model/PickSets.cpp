/*
 * Keeps a set's record block and its separate count in step when picks are added or cleared.
 */
#include "model/PickSets.h"

#include <algorithm>

std::int32_t UsablePickCount(const TotalLineGraphRecord& set, std::int32_t count) {
  const auto held = static_cast<std::int64_t>(set.LineGraphValues.size());
  // Count 7 with 5 records held gives 5; a negative count gives 0.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, held));
}

bool AppendPick(TotalLineGraphRecord& set, std::int32_t& count, const TPickRecord& pick) {
  const std::int32_t used = UsablePickCount(set, count);
  if (used >= kMaxPicksPerSet) return false;
  // Records beyond the count are stale; the new pick follows the last used one.
  set.LineGraphValues.resize(static_cast<std::size_t>(used));
  set.LineGraphValues.push_back(pick);
  count = used + 1;
  return true;
}

void ClearPickSet(TotalLineGraphRecord& set, std::int32_t& count) {
  set.LineGraphValues.clear();
  // clear alone would keep the capacity; this asks for the memory back.
  set.LineGraphValues.shrink_to_fit();
  count = 0;
}
