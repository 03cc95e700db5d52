// The named operations on the trace headers of a whole profile: positions
// from the file header or along a circle, distances along the recorded
// path, exchanges, shifts, scaling and smoothing of coordinates, ensemble
// and scan-direction numbering, markers, the grid and national
// conversions and the antenna offset correction. Samples are never changed.
// The profile is replaced only by the complete rewritten file, so every
// failure leaves it as it was.
#pragma once
#include <string>

// The profile's parameter file must be loaded into the header globals and
// named by FourthParameterFileName. Names are compared exactly; an unknown
// name works as "fileheader". failed is cleared on entry and set on every
// failure or cancel.
void ApplyTraceHeaderOperation(const std::string& fileName, const std::string& operation, bool& failed,
                               float p1 = 0, float p2 = 0, float p3 = 0, float p4 = 0);

// Lets the processing steps that need trace-header coordinates give a
// profile without any those of its file header, and the topography
// correction project a line onto its axis (called at start-up).
void ConnectTraceHeaderOperationHooks();
