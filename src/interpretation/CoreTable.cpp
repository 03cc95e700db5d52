/*
 * Clears and queries the global core table and finds the nearest trace for its cores. The search
 * reads the data file once, trace by trace, and compares every slot with the current trace, so the
 * file is not reread per core.
 */
#include "interpretation/CoreTable.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "platform/BinaryFile.h"

#include <cmath>
#include <vector>

void ClearCoreTable() { CoreTables.CoreTable.fill(TCoreRecord{}); }

bool CoreTableLoaded() {
  for (const TCoreRecord& core : CoreTables.CoreTable)
    if (core.CoreLayerCount > 0) return true;
  return false;
}

void AssignCorePositionsFromTraceHeaders(const std::string& dataFile) {
  platform::TBinaryFile file(dataFile);
  if (dataFile.empty() || !file.OpenRead(TraceRecordLength())) return;
  // The start value lies far above real distances, so the first trace read is accepted.
  std::vector<double> nearest(kMaxCores, 1e20);
  std::vector<std::int32_t> trace(kMaxCores, 0);
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) break;
    const double rx = TraceIo.TraceHeader().ReceiverX;
    const double ry = TraceIo.TraceHeader().ReceiverY;
    for (int k = 0; k < kMaxCores; ++k) {
      // Empty slots take part as well, with their position 0/0.
      const TCoreRecord& core = CoreTables.CoreTable[static_cast<std::size_t>(k)];
      const double d = std::hypot(rx - core.CorePosition, ry - core.CoreY);
      if (d < nearest[static_cast<std::size_t>(k)]) {
        nearest[static_cast<std::size_t>(k)] = d;
        trace[static_cast<std::size_t>(k)] = t;
      }
    }
  }
  // A trace number of 0 means no trace was read; the slot then keeps its old value.
  for (int k = 0; k < kMaxCores; ++k)
    if (trace[static_cast<std::size_t>(k)] > 0)
      CoreTables.CoreTable[static_cast<std::size_t>(k)].CoreNearestTrace = trace[static_cast<std::size_t>(k)];
}
