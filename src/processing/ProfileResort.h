// The trace orders of "resort-traceheader" and "resort-group": which input
// trace (from 1) each output trace takes. Kept apart from the file handling
// so the orders can be checked (and timed) on plain key arrays.
#pragma once
#include <cstdint>
#include <vector>

// Which trace-header field "resort-traceheader" sorts by (option 1).
enum TResortKey : std::int32_t {
  kResortByDistance = 0, // any value but 1 and 2
  kResortByTimeCollect = 1,
  kResortByEnsemble = 2,
};

// The stable ascending order of the keys compared as 32-bit floats. A key
// that no comparison can place (NaN) or that is 1e20 or more gets no output
// trace, as the one-pass search of earlier versions left such traces out.
std::vector<std::int32_t> ResortTraceOrder(const std::vector<double>& keys);

// The same order by the repeated minimum search (one pass over all keys per
// output trace); kept as the reference for the sort above.
std::vector<std::int32_t> ResortTraceOrderBySearch(const std::vector<double>& keys);

// Blocks and block length of "resort-group" after the corrections: a missing
// count (below 2) is derived from the other and the trace count; each ends
// at least 1.
struct TResortGroups {
  std::int32_t Blocks = 1;
  std::int32_t TracesPerBlock = 1;
};
TResortGroups CorrectResortGroups(std::int32_t blocks, std::int32_t tracesPerBlock, std::int32_t traceCount);

// The input trace of output trace k (from 1) of "resort-group" and its new
// ensemble number g: the k-th traces of all blocks follow each other.
std::int32_t ResortGroupSource(std::int32_t k, const TResortGroups& groups, std::int32_t traceCount,
                               std::int32_t& ensemble);
