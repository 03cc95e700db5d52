// Small synthetic profiles for the tests: a parameter file and a data file
// with traces of known samples, written through the real parameter-file and
// trace-record writers and read back through the real readers, and the reset
// of the globals every profile test starts from.
#pragma once
#include "datafile/TraceRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct TSyntheticProfile {
  // The data file is <Folder>/<Name>; its parameter file is named after it.
  std::string Folder;
  std::string Name = "LINE1.DAT";
  int FormatCode = 3;
  int Samples = 8;
  int Traces = 4;
  float TraceIncrement = 0.5f;
  float TimeIncrement = 1.0f;
  double StartTime = 0;
  // Set in every trace header (0 leaves the field blank); TraceNumber t,
  // SampleCount and Distance (t - 1) x increment are always set.
  std::int32_t EnsembleNumber = 1;
  float Gain = 1;
  // Sample i of trace t (both from 1); t * 100 + i when empty.
  std::function<float(int t, int i)> Sample;
  // Receiver x and y of trace t; the fields stay 0 when empty.
  std::function<void(int t, double& x, double& y)> Receiver;
  // Further changes to the header of trace t, after the values above.
  std::function<void(int t, TTraceHeaderRecord& h)> Trace;
  // Further header globals for the parameter file (plot scale, plot mode,
  // marker flag), set after the values above, before the file is written.
  std::function<void()> Parameters;
};

// The default sample: t * 100 + i.
float DefaultSample(int t, int i);

// Writes the profile and returns the data-file name. The header globals are
// first reset to a new profile's (ResetFileHeaderGlobals) and then describe
// the written profile: X is the profile direction, from 0 to (traces - 1) x
// increment.
std::string WriteSyntheticProfile(const TSyntheticProfile& profile);

struct TTraceCopy {
  TTraceHeaderRecord Header{};
  std::vector<float> Samples; // [0] unused
};

// Reads the parameter file of dataFile into the header globals and then all
// of its traces; a missing parameter file or data file is a test failure, and
// with exactSize so is a data file that holds more or less than its traces.
std::vector<TTraceCopy> ReadSyntheticProfile(const std::string& dataFile, bool exactSize = false);

// Resets the globals every profile test relies on: the header globals, the
// current trace and its buffers, the settings, the plot settings, the display
// windows, the profile range, the dialog queue and the free-space override.
void ResetProfileGlobals();

} // namespace testsupport
