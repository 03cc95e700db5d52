// The scan run behind "start the 3D-Scan viewer": import, the checks of
// the survey geometry against the scan increment, the resampling to a
// trace increment that divides it, the cut into parts, the processing flow
// the tool's options give (per part or over the merged file) and the merge
// into the 3D data file, left for the 3D window.
#pragma once
#include "fixedarray/Scan3DParts.h"
#include "processing/InnerFlows.h"

#include <cstdint>
#include <vector>

// The grid check of type 2: makes the scan increment li a whole multiple
// of ti and, when the map extents differ, proposes traces per scan that fit
// (taken over on OK).
void CheckScanGridSize(double li, double& ti, TScanCounts& counts);

// What one part's flow depends on besides the tool's options and the
// part's header (in the header globals).
struct TScanFlowContext {
  int Part = 1, FirstPart = 1;
  std::int32_t PreviousSamples = 0; // ns1 of the previous part
  double LineIncrement = 0;
  double TraceIncrement = 0;       // ti
  TScanCounts Start;               // NX0 .. TY0
};
// The steps of one part in their order; te (the part's effective trace
// increment) and the counts the expansion gives come back.
std::vector<TInnerFlowStep> BuildScanPartFlow(const TScanFlowContext& context, double& te, TScanCounts& counts);

// The whole run; true when the result is in place (the window closes).
bool Start3DScanClick();
