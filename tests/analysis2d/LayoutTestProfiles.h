// Small profiles written through the real parameter-file and trace-record
// writers, and a reset of the globals the layout, zoom and read-out
// routines of the 2D window touch, for the tests of those routines.
#pragma once
#include "support/SyntheticProfile.h"

#include <string>

namespace layouttest {

// 10 traces of 20 samples in format 3, 1 apart; sample i of trace t is
// 100 * t + i; gain and ensemble left blank; trace t has CMP sort numbers
// 1000 + t, 2000 + t, 3000 + t and field record 4000 + t.
struct TSmallProfile : testsupport::TSyntheticProfile {
  TSmallProfile() {
    Samples = 20;
    Traces = 10;
    TraceIncrement = 1.0f;
    EnsembleNumber = 0;
    Gain = 0;
  }
};

// Every global these routines read or write back to its start-up state.
void ResetLayoutGlobals();

// Writes <folder>/<name> and its parameter file; returns the data file.
std::string WriteSmallProfile(const std::string& folder, const std::string& name, const TSmallProfile& shape);

} // namespace layouttest
