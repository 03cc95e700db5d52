// Small synthetic profiles for the whole-profile tests, written through the
// real parameter-file and trace-record writers and read back through the
// real readers.
#pragma once
#include "datafile/TraceRecord.h"

#include <functional>
#include <string>
#include <vector>

namespace profiletest {

struct TProfileLayout {
  int FormatCode = 3;
  int Samples = 8;
  int Traces = 4;
  float TraceIncrement = 0.5f;
  float TimeIncrement = 1.0f;
  double StartTime = 0;
  // Sample i of trace t (both from 1); by default t * 100 + i.
  std::function<float(int t, int i)> Sample;
  // Changes to the trace header of trace t after the defaults (TraceNumber
  // t, Distance (t - 1) x increment, EnsembleNumber 1, Gain 1).
  std::function<void(int t, TTraceHeaderRecord& h)> Trace;
};

struct TTraceCopy {
  TTraceHeaderRecord Header{};
  std::vector<float> Samples; // [0] unused
};

// Resets every global the whole-profile routines read or write.
void ResetProfileGlobals();

// Writes <folder>/<name> with its parameter file and returns the data-file
// name; the header globals then describe the profile.
std::string WriteSyntheticProfile(const std::string& folder, const std::string& name,
                                  const TProfileLayout& layout);

// Reads the parameter file of dataFile and all of its traces.
std::vector<TTraceCopy> ReadProfileBack(const std::string& dataFile);

// Cuts the data file to the given number of bytes.
void TruncateFile(const std::string& file, long long bytes);

} // namespace profiletest
