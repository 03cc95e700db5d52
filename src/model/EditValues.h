// The edit-value table: the one list of points through which the system
// hands a processing step the traces, curve points, polygon corners or
// markers it has to act on. Parallel columns of 32000 entries and a count;
// entries 1..32000 are held at [0..31999]. Slots above the count keep what
// they held; only ClearEditValueTable zeroes them. One instance,
// `EditValueTable`; a test resets it with `EditValueTable = TEditValueTable{}`.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kEditValueCapacity = 32000;

struct TEditValueTable {
  // Number of valid entries, 0..32000.
  std::int32_t EditValueCount = 0;
  // First column: a 1-based trace number (a sample number for the y gain);
  // a value <= 0 stands for no trace.
  std::vector<std::int32_t> EditValueTraceNumbers = std::vector<std::int32_t>(kEditValueCapacity);
  // Value column: time, factor, second trace number, increment or range end.
  std::vector<float> EditValueTimes = std::vector<float>(kEditValueCapacity);
  // Second integer column (the sample numbers of the energy-decay curve, or
  // a copy of the first column kept while a file is read).
  std::vector<std::int32_t> EditValueTraceNumbers2 = std::vector<std::int32_t>(kEditValueCapacity);
  // Position column: the distance, time or wavenumber the first column came
  // from, or the comment-marker code of a marker entry.
  std::vector<float> EditValuePositions = std::vector<float>(kEditValueCapacity);
  // Index rows 1..4 at [0..3] that a running step derives from the table.
  std::array<std::vector<std::int32_t>, 4> EditCurveTraceIndex{
      std::vector<std::int32_t>(kEditValueCapacity), std::vector<std::int32_t>(kEditValueCapacity),
      std::vector<std::int32_t>(kEditValueCapacity), std::vector<std::int32_t>(kEditValueCapacity)};
  // Number of used rows of EditCurveTraceIndex when a trace-editing step
  // keeps trace ranges in it (first trace in row 1, last trace in row 3).
  std::int32_t EditRangeCount = 0;
  // Cumulative marker trace numbers of the "view only" marker load.
  std::vector<std::int32_t> MarkerViewTraceNumbers = std::vector<std::int32_t>(kEditValueCapacity);
  std::int32_t MarkerViewCount = 0;
};

inline TEditValueTable EditValueTable;

// Count 0 and every slot of the trace-number, time and position columns and
// of the index rows zeroed. The second integer column and the marker view
// are not touched.
void ClearEditValueTable();

// Appends an entry (trace number, value, position); the second integer
// column is left to the caller. Returns false, adding nothing, when the
// table already holds 32000 entries.
bool AppendEditValue(std::int32_t traceNumber, float time, float position = 0);

// The table kept in order for the steps that read it as a curve or as a
// list of traces (entries 1..EditValueCount). Entries whose trace number is
// <= 0 stand for no trace: sorting leaves them in place and the duplicate
// operations pass over them.
// Orders the entries with a positive trace number by ascending trace
// number (the trace, value and position columns move together).
void SortEditValues();
// Smallest and largest value (EditValueTimes); 1e20 and -1e20 when empty.
void GetEditValueRange(float& minimum, float& maximum);
// Removes every entry whose non-zero trace number equals that of the entry
// before it (a run 5, 5, 5 becomes 5); the freed slots are zeroed.
void RemoveDuplicateEditValues();
// Raises by one the trace number of an entry equal to its non-zero
// predecessor, comparing with the already raised one (5, 5, 5 gives 5, 6, 5).
void SeparateDuplicateEditTraces();
