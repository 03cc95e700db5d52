// The profile of a profile-wide benchmark, written once per run, and the
// baseline such benchmarks compare with: one pass reading every trace record,
// as the measured step itself must at least do.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/SafeRewrite.h"
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// Writes a 32-bit float profile of `traces` × `samples` (time increment 0.1,
// trace increment 0.05) with its parameter file; `fill` sets trace t's header
// fields and samples [1..samples] in TraceIo. False when a write fails.
inline bool WriteBenchProfile(const std::string& name, int traces, int samples,
                              const std::function<void(int t)>& fill) {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = samples;
  Header.TraceCount = traces;
  Header.TimeIncrement = 0.1f;
  Header.TraceIncrement = 0.05f;
  Header.DataFormatCode = 3;
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= traces && !failed; ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    fill(t);
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, samples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  return !failed && WriteFileHeaderRecord(false);
}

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

// The baseline of a benchmark over several profiles: each read once.
inline bool ReadProfilesOnce(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    float sum = 0;
    if (!ReadProfileOnce(name, sum)) return false;
    benchmark::DoNotOptimize(sum);
  }
  return true;
}

// The plain copy of the profile whose header is in the globals, as a step
// writes its output: every record read and written under a scratch name
// beside target, then committed with its parameter file. False when a
// record or the commit failed.
inline bool CopyProfileCommitted(const std::string& source, const std::string& target) {
  const std::string scratch = platform::UniqueScratchName(target);
  platform::TBinaryFile in(source), out(scratch);
  if (!in.OpenRead(TraceRecordLength()) || !out.Create(TraceRecordLength())) return false;
  in.UseBlockBuffer(1 << 20);
  out.UseBlockBuffer(1 << 20);
  bool failed = false;
  for (int t = 1; t <= Header.TraceCount && !failed; ++t) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    WriteTraceRecord(out, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                     scratch, TraceRecordLength(), failed);
  }
  in.Close();
  out.Close();
  if (failed || out.IOResult() != 0) return false;
  Header.OutputParameterFileName = ParameterFileNameOf(target);
  return CommitDataWithParameterFile(scratch, target, Header.OutputParameterFileName) == TPairCommit::Done;
}
