// The baseline of the profile-wide benchmarks: one pass reading every trace
// record of a written profile, as the measured step itself must at least do.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include <string>

// Reads the profile's header and all its traces; false when it cannot be
// opened. The sum of the first samples keeps the reads from being optimised
// away.
inline bool ReadProfileOnce(const std::string& name, float& sum) {
  Header.ParameterFileName = ParameterFileNameOf(name);
  ReadFileHeaderRecord(1, 1, 0);
  platform::TBinaryFile file(name);
  if (!file.OpenRead(TraceRecordLength())) return false;
  sum = 0;
  for (int t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    sum += TraceIo.TraceSamples[1];
  }
  return true;
}
