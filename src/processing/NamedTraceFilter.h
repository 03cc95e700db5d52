// The one-trace processing steps by name: `ApplyNamedTraceFilter` reads an
// input trace and writes the output trace of the step named by the current
// step (StepName, options and filter values of StepGlobals). It is the
// per-trace engine of both step dispatchers and of the dialogs' previews.
//
// The names live in one table of name -> routine. Each filter unit adds its
// rows in BuildTraceFilterTable (TraceFilterList.cpp); the common start
// (clearing, the known-name test, the running-window prelude, the trace-range
// rule) is done here for every row.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

// Trace buffers of the filters: 65537 samples, used from index 1 (at most
// 65000 in use; spectral work may reach index 65536).
inline constexpr int kFilterArraySize = 65537;
using TFilterArray = std::array<float, kFilterArraySize>;

// What a filter routine works with. N is the input's sample count
// (SavedSamples); SamplesPerTrace, TimeIncrement and StartTime of the header
// describe the output trace.
struct TTraceFilterCall {
  float* Input;
  float* Output;
  float* Aux;
  std::int32_t TraceNumber;
  bool& SpectrumOutput;
  bool FirstTrace;
  float& ReferenceNorm;
  std::int32_t& WindowLength;
  std::int32_t N;
  // Offsets of the running window (prelude steps only): lo = -(w div 2),
  // hi = w div 2.
  std::int32_t WindowLo = 0;
  std::int32_t WindowHi = 0;
};

using TTraceFilterRoutine = void (*)(TTraceFilterCall& call);

// Steps marked for the trace-range rule: with option 8 = 1, a trace outside
// options 3..4 is written unchanged. Either the step runs and its result is
// replaced by the input, or (filters that keep a state from trace to trace)
// it does not run at all.
enum class TTraceRangeRule { None, OverwriteResult, SkipStep };

// The running-window prelude: filter value 1 is the window in samples, or a
// time for the dewow step.
enum class TWindowPrelude { None, Samples, Time };

struct TTraceFilterEntry {
  TTraceFilterRoutine Routine = nullptr;
  TTraceRangeRule RangeRule = TTraceRangeRule::None;
  TWindowPrelude Prelude = TWindowPrelude::None;
};

struct TTraceFilterTable {
  // Whole names, compared exactly and case-sensitively.
  std::map<std::string, TTraceFilterEntry> Names;
  // Ten-character prefixes ("declipping", "unwrapping") that match every
  // name beginning with them.
  std::map<std::string, TTraceFilterEntry> Prefixes;
};

// The table, built on first use.
TTraceFilterTable& TraceFilterTable();
void RegisterTraceFilter(const std::string& name, const TTraceFilterEntry& entry);
void RegisterTraceFilterPrefix(const std::string& prefix, const TTraceFilterEntry& entry);
// The row of a step name; nullptr for an empty or unknown name.
const TTraceFilterEntry* FindTraceFilter(const std::string& name);
inline bool IsNamedTraceFilter(const std::string& name) { return FindTraceFilter(name) != nullptr; }

// Clears output samples 1..SamplesPerTrace and applies the step named
// StepName. filterKnown is cleared for an empty or unknown name (the output
// stays zero, nothing is shown); a time increment <= 0 leaves the output
// zero. spectrumOutput is set by steps whose output is no amplitude trace.
// The input may be changed by some steps; the output and auxiliary buffers
// hold kFilterArraySize values, the input at least 65001.
void ApplyNamedTraceFilter(float* input, float* output, float* aux, std::int32_t traceNumber,
                           bool& filterKnown, bool& spectrumOutput, bool firstTrace, float& referenceNorm,
                           std::int32_t& windowLength);

// The sample window of two filter-value times: lo = round((tFirst -
// StartTime) / TimeIncrement), hi likewise from tLast; lo is moved into
// 1..SamplesPerTrace, hi into lo..SamplesPerTrace; both 0 when the time
// increment is not positive.
void TimeWindowSamples(float tFirst, float tLast, std::int32_t& lo, std::int32_t& hi);

// The rows of the sample arithmetic ("addition", "multiplication",
// "square", "root", "natural log", "absolute", "exp x",
// "reciprocal (1/value)", "set ampl.range to 0", "conv. v to epsilon") and
// "YFlipProfile".
void AddArithmeticTraceFilters(TTraceFilterTable& table);
// The rows of every named filter (TraceFilterList.cpp).
TTraceFilterTable BuildTraceFilterTable();
