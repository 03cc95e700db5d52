/*
 * Maintains the global EditValueTable, whose trace numbers, times and positions are parallel
 * columns: one index is one entry, and the first EditValueCount slots are in use. Entries are
 * appended at the end, then sorted, thinned or renumbered in place. Both duplicate routines
 * compare neighbours only, so equal trace numbers are found just where they stand side by side,
 * which SortEditValues brings about for positive numbers that have no other entries between them.
 */
#include "model/EditValues.h"

#include <algorithm>

void ClearEditValueTable() {
  TEditValueTable& t = EditValueTable;
  t.EditValueCount = 0;
  std::fill(t.EditValueTraceNumbers.begin(), t.EditValueTraceNumbers.end(), 0);
  std::fill(t.EditValueTimes.begin(), t.EditValueTimes.end(), 0.0f);
  std::fill(t.EditValuePositions.begin(), t.EditValuePositions.end(), 0.0f);
  for (auto& row : t.EditCurveTraceIndex)
    std::fill(row.begin(), row.end(), 0);
}

bool AppendEditValue(std::int32_t traceNumber, float time, float position) {
  TEditValueTable& t = EditValueTable;
  // A count set out of range by a reader must not index past the columns.
  if (t.EditValueCount < 0) t.EditValueCount = 0;
  // A full table refuses the entry and stays unchanged.
  if (t.EditValueCount >= kEditValueCapacity) return false;
  const auto i = static_cast<std::size_t>(t.EditValueCount);
  t.EditValueTraceNumbers[i] = traceNumber;
  t.EditValueTimes[i] = time;
  t.EditValuePositions[i] = position;
  ++t.EditValueCount;
  return true;
}

namespace {

// Bounds the loops below even when the stored count is negative or beyond the capacity; the stored
// count itself is not corrected.
std::int32_t UsedEntries() { return std::clamp(EditValueTable.EditValueCount, 0, kEditValueCapacity); }

} // namespace

void SortEditValues() {
  TEditValueTable& t = EditValueTable;
  const std::int32_t n = UsedEntries();
  // The slots of the positive entries receive those entries in ascending
  // order; the other slots keep theirs.
  std::vector<std::size_t> slots;
  for (std::int32_t i = 0; i < n; ++i)
    if (t.EditValueTraceNumbers[static_cast<std::size_t>(i)] > 0)
      slots.push_back(static_cast<std::size_t>(i));
  std::vector<std::size_t> order = slots;
  // Stable, so entries with the same trace number keep their order, which decides the one
  // RemoveDuplicateEditValues retains. Trace numbers 5, 0, 3 end as 3, 0, 5.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return t.EditValueTraceNumbers[a] < t.EditValueTraceNumbers[b];
  });
  // The sorted values are gathered in copies first, because writing straight into the slots would
  // overwrite entries still to be read.
  std::vector<std::int32_t> numbers(order.size());
  std::vector<float> times(order.size()), positions(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    numbers[k] = t.EditValueTraceNumbers[order[k]];
    times[k] = t.EditValueTimes[order[k]];
    positions[k] = t.EditValuePositions[order[k]];
  }
  for (std::size_t k = 0; k < slots.size(); ++k) {
    t.EditValueTraceNumbers[slots[k]] = numbers[k];
    t.EditValueTimes[slots[k]] = times[k];
    t.EditValuePositions[slots[k]] = positions[k];
  }
}

// Covers the times only. With no entries the minimum stays at 1e20 and the maximum at -1e20, so a
// caller can tell an empty table by minimum > maximum.
void GetEditValueRange(float& minimum, float& maximum) {
  minimum = 1e20f;
  maximum = -1e20f;
  const TEditValueTable& t = EditValueTable;
  for (std::int32_t i = 0; i < UsedEntries(); ++i) {
    minimum = std::min(minimum, t.EditValueTimes[static_cast<std::size_t>(i)]);
    maximum = std::max(maximum, t.EditValueTimes[static_cast<std::size_t>(i)]);
  }
}

void RemoveDuplicateEditValues() {
  TEditValueTable& t = EditValueTable;
  const std::int32_t n = UsedEntries();
  if (n < 2) return;
  std::size_t kept = 1;
  for (std::size_t i = 1; i < static_cast<std::size_t>(n); ++i) {
    const std::int32_t trace = t.EditValueTraceNumbers[i];
    // Compares with the last kept entry, so the first of a run survives with its time and
    // position. Zeros are never merged: 3, 3, 0, 0, 5 becomes 3, 0, 0, 5.
    if (trace != 0 && trace == t.EditValueTraceNumbers[kept - 1]) continue;
    t.EditValueTraceNumbers[kept] = trace;
    t.EditValueTimes[kept] = t.EditValueTimes[i];
    t.EditValuePositions[kept] = t.EditValuePositions[i];
    ++kept;
  }
  // Clears the slots freed at the end, so no old values remain behind the new count.
  for (std::size_t i = kept; i < static_cast<std::size_t>(n); ++i) {
    t.EditValueTraceNumbers[i] = 0;
    t.EditValueTimes[i] = 0;
    t.EditValuePositions[i] = 0;
  }
  t.EditValueCount = static_cast<std::int32_t>(kept);
}

// Each number is compared with its left neighbour as already raised, so a raise can carry on: 4,
// 4, 5 becomes 4, 5, 6. Zeros stay as they are.
void SeparateDuplicateEditTraces() {
  auto& numbers = EditValueTable.EditValueTraceNumbers;
  for (std::size_t i = 1; i < static_cast<std::size_t>(UsedEntries()); ++i)
    if (numbers[i] != 0 && numbers[i] == numbers[i - 1]) ++numbers[i];
}
