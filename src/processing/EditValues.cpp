/*
 * Empties the shared edit-value table and appends single entries to it, keeping the count within
 * the columns.
 */
#include "processing/EditValues.h"

#include <algorithm>

// The columns are zeroed along with the count because ReadEditValueFile keeps old column values
// wherever a line lacks a number.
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
  // A full table is left unchanged, and false tells the caller.
  if (t.EditValueCount >= kEditValueCapacity) return false;
  const auto i = static_cast<std::size_t>(t.EditValueCount);
  t.EditValueTraceNumbers[i] = traceNumber;
  t.EditValueTimes[i] = time;
  t.EditValuePositions[i] = position;
  ++t.EditValueCount;
  return true;
}
