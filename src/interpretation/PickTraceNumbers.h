// Keeping the trace numbers and distances of a pick set consistent with the
// profile it is shown on: either the trace numbers follow the distances or
// the distances follow the trace numbers. With trace-header distances (the
// traces are not equidistant) the distances are the reference in both cases.
#pragma once
#include "model/PickSets.h"

#include <cstdint>

// TraceNo of picks 1..count from their Distance: the trace whose entry of
// `PrimaryTraceDistances` is nearest when trace-header distances are used,
// else round((Distance - ProfileStart) / TraceIncrement) + 1; nothing
// changes when the increment is not positive.
void UpdatePickTraceNumbers(TotalLineGraphRecord& picks, std::int32_t count);

// Distance of picks 1..count from their TraceNo:
// (TraceNo - 1) * TraceIncrement + ProfileStart; with trace-header
// distances the same as UpdatePickTraceNumbers (distances stay).
void UpdatePickDistances(TotalLineGraphRecord& picks, std::int32_t count);
