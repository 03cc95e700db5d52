// The 3D files of the volume benchmarks: a profile of lines (the line as
// ensemble number) marked as a 3D file sorted along x, loaded as a step's
// input, and the plain committed copy the steps on such files are measured
// against.
#pragma once
#include "BenchProfile.h"
#include "model/HeaderState.h"

#include <benchmark/benchmark.h>

#include <string>

// Writes `lines` lines of `perLine` traces of `samples` 32-bit samples
// (fill sets trace t's samples) as a 3D file, line increment 0.05.
inline bool WriteBench3DFile(const std::string& name, int lines, int perLine, int samples,
                             const std::function<void(int t)>& fill) {
  const bool written = WriteBenchProfile(name, lines * perLine, samples, [&](int t) {
    TraceIo.TraceHeader().EnsembleNumber = (t - 1) / perLine + 1;
    fill(t);
  });
  if (!written) return false;
  Header.ParameterFileName = ParameterFileNameOf(name);
  ReadFileHeaderRecord(1, 0, 0);
  Header.DataType = 3;
  Header.LineIncrement = 0.05f;
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  Header.OutputParameterFileName = Header.ParameterFileName;
  return WriteFileHeaderRecord(false);
}

// The file as the primary input of a step, its header in the globals.
inline void LoadBenchInput(const std::string& name) {
  Header = THeaderGlobals{};
  HeaderState = THeaderState{};
  Header.DataFileNames[1] = name;
  Header.ParameterFileName = ParameterFileNameOf(name);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 0);
}

inline void SetTraceRate(benchmark::State& state, int traces) {
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * traces, benchmark::Counter::kIsRate);
}

// The baseline: the input copied as a step writes its output.
inline void RunCommittedCopy(benchmark::State& state, const std::string& input, const std::string& copy, int traces) {
  for (auto _ : state) {
    state.PauseTiming();
    LoadBenchInput(input);
    state.ResumeTiming();
    if (!CopyProfileCommitted(input, copy)) {
      state.SkipWithError("copy failed");
      break;
    }
  }
  SetTraceRate(state, traces);
}
