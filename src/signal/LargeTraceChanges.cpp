/*
 * Finds the traces of a profile that jump against the trace before them. One pass over the file
 * gives a mean absolute difference per trace, the median of these sets the limit, and the numbers
 * of the traces above it go into the shared edit-value table. The samples pass through the global
 * TraceIo buffer, whose contents are overwritten.
 */
#include "signal/LargeTraceChanges.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "platform/BinaryFile.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Mean absolute difference between the smoothed samples of consecutive traces.
double MeanAbsoluteDifference(const std::vector<float>& a, const std::vector<float>& b, int ns) {
  double sum = 0;
  for (int i = 1; i <= ns; ++i)
    sum += std::fabs(static_cast<double>(a[i]) - b[i]);
  return ns > 0 ? sum / ns : 0;
}

// d(s) of every trace (d(1) = 0); false when the file cannot be read whole.
bool TraceChangeMeasures(const std::string& dataFile, std::vector<double>& d) {
  platform::TBinaryFile file;
  file.Assign(dataFile);
  const bool opened = file.OpenRead(TraceRecordLength());
  file.IOResult();
  if (!opened) return false;
  const int ns = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  auto& samples = TraceIo.TraceSamples;
  // Positions beyond the trace take part in the smoothing window: keep them 0.
  samples.fill(0.0f);
  std::vector<float> previous(kMaxSamples + 1), current(kMaxSamples + 1);
  d.assign(static_cast<std::size_t>(Header.TraceCount), 0.0);
  for (std::int64_t s = 1; s <= Header.TraceCount; ++s) {
    ReadTraceRecord(file, samples.data(), ns);
    // One short record gives up the whole search, so no median is formed from part of a profile.
    if (TraceReadCutShort(dataFile, s)) return false;
    MovingAverageTrace(samples, current, 5, 5);
    if (s >= 2) d[static_cast<std::size_t>(s - 1)] = MeanAbsoluteDifference(current, previous, ns);
    previous.swap(current);
  }
  return true;
}

} // namespace

void ListTracesWithLargeChange(const std::string& dataFile, bool& failed, float factor) {
  // Stays true on each early return and is cleared only once all differences are known.
  failed = true;
  if (Header.SamplesPerTrace == 0 || Header.TraceCount <= 1) return;
  if (!ReadParameterFileOf(dataFile)) return;
  if (Header.SamplesPerTrace <= 0 || Header.TraceCount <= 1) return;
  auto& table = EditValueTable;
  table.EditValueCount = 0;
  std::fill(table.EditValueTraceNumbers.begin(), table.EditValueTraceNumbers.end(), 0);
  std::vector<double> d;
  if (!TraceChangeMeasures(dataFile, d)) return;
  failed = false;
  std::vector<double> sorted = d;
  std::sort(sorted.begin(), sorted.end());
  // With 10 traces this is index 4, the fifth smallest value, trace 1's zero included. At least
  // two traces are needed to keep the index from falling below 0.
  const double median = sorted[sorted.size() / 2 - 1];
  const double limit = static_cast<double>(factor) * median;
  // A full table ends the search, so later traces are dropped.
  for (std::size_t s = 1; s < d.size() && table.EditValueCount < kEditValueCapacity; ++s)
    if (d[s] > limit)
      table.EditValueTraceNumbers[static_cast<std::size_t>(table.EditValueCount++)] =
          static_cast<std::int32_t>(s + 1);
}
