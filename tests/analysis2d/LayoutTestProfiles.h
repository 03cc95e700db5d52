// Small profiles written through the real parameter-file and trace-record
// writers, and a reset of the globals the layout, zoom and read-out
// routines of the 2D window touch, for the tests of those routines.
#pragma once
#include "datafile/TraceRecord.h"

#include <functional>
#include <string>

namespace layouttest {

struct TSmallProfile {
  int FormatCode = 3;
  int Samples = 20;
  int Traces = 10;
  float TraceIncrement = 1.0f;
  float TimeIncrement = 1.0f;
  double StartTime = 0;
  // Sample i of trace t (both from 1).
  std::function<float(int t, int i)> Sample = [](int t, int i) { return static_cast<float>(100 * t + i); };
};

// Every global these routines read or write back to its start-up state.
void ResetLayoutGlobals();

// Writes <folder>/<name> and its parameter file; returns the data file.
std::string WriteSmallProfile(const std::string& folder, const std::string& name, const TSmallProfile& shape);

} // namespace layouttest
