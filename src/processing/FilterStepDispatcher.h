// The filter and migration step dispatcher: runs the current step of the
// filter dialog family over one whole profile and writes the result as a new
// profile. A step is run by one of three roads: a whole-profile routine of
// the 2D library (RoutineTable.h), for seven large migrations the external
// 64-bit program (External64BitProgram.h), or the trace loop of this unit,
// which applies the named one-trace filter (NamedTraceFilter.h) to every
// trace, records the step in the output's flow and writes its parameter file.
#pragma once
#include "platform/BinaryFile.h"
#include "processing/NamedTraceFilter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct TTraceImage;

struct TFilterStepGlobals {
  // Set by the trace filter when its output is no amplitude trace (spectra,
  // instantaneous phase and frequency); both callers pass it as OutputOwnScale.
  bool OutputTraceOwnScale = false;
};

inline TFilterStepGlobals FilterStepGlobals;

// Progress of the trace loop is reported every this many traces.
inline constexpr std::int32_t kFilterProgressInterval = 50;

// A step that a whole-profile routine runs: the routine's name in the 2D
// routine table, its mode argument, and for the large migrations the size
// factor of the external program's rule (0: never external) and whether
// the trace-count limit applies too.
struct TFilterDispatchRow {
  std::string Routine;
  std::int32_t Mode = 0;
  std::int32_t SizeFactor = 0;
  bool TraceLimit = false;
};

// The row for the current step (name, option 1, filter value 3 of
// StepGlobals); nullopt when the trace loop runs the step.
std::optional<TFilterDispatchRow> FindFilterDispatchRow(const std::string& stepName);

// The run state of one trace loop, open to the step hooks below.
struct TFilterLoopRun {
  TFilterLoopRun(bool& abort, bool& cancel, bool& stepFound, bool& outputOwnScale)
      : Abort(abort), Cancel(cancel), StepFound(stepFound), OutputOwnScale(outputOwnScale) {}

  bool& Abort;
  bool& Cancel;
  bool& StepFound;
  bool& OutputOwnScale;
  TTraceImage* ReferenceImage = nullptr;
  TTraceImage* OutputImage = nullptr;
  TTraceImage* InputImage = nullptr;

  platform::TBinaryFile Input;
  platform::TBinaryFile Output;
  // The output is written beside its final name and takes it at the end.
  std::string OutputScratchName;
  std::unique_ptr<TFilterArray> InputTrace = std::make_unique<TFilterArray>();
  std::unique_ptr<TFilterArray> OutputTrace = std::make_unique<TFilterArray>();
  std::unique_ptr<TFilterArray> ReferenceTrace = std::make_unique<TFilterArray>();

  // The input's grid; the header globals hold the output's.
  std::int32_t InputSamples = 0;
  std::int32_t InputTraceCount = 0;
  std::int32_t InputFormatCode = 0;
  double InputTimeIncrement = 0;
  double InputStartTime = 0;
  std::int32_t OutputRecordLength = 0;

  // The buffers are zero beyond this index before every trace: the reader
  // and the step's filter write no further.
  std::int32_t ClearReach = kFilterArraySize - 1;

  std::int32_t TraceNumber = 0;
  std::int32_t WrittenCount = 0;
  bool FirstTrace = true;
  bool EmptyTrace = false;
  float ReferenceMean = 0;
  std::int32_t ReferenceWindowLength = 0;
  std::int32_t ReferenceTraceNumber = 0;
  std::int32_t ReferenceEnsemble = 0;
  std::int32_t CurrentEnsemble = 0;
  float DisplayScale = 0;
};

// Reads the next input trace into InputTrace with the input's grid.
void ReadLoopInputTrace(TFilterLoopRun& run);
// The same into samples (1-based, InputSamples + 1 values) instead.
void ReadLoopInputTrace(TFilterLoopRun& run, float* samples);
// Positions the input at trace index (from 0).
void SeekLoopInput(TFilterLoopRun& run, std::int64_t traceIndex);

// What a step adds to the trace loop, registered under its step name by
// the unit of its filter. Every member may be empty.
struct TTraceLoopStepHooks {
  // Once before the output is opened: values needed for the whole profile,
  // and the output grid in the header globals where the step changes it.
  // False stops the step without output (the hook has reported why and set
  // Abort).
  std::function<bool(TFilterLoopRun&)> Prepare;
  // After a trace was read, before it is filtered.
  std::function<void(TFilterLoopRun&)> BeforeFilter;
  // True: the output trace is the input unchanged.
  std::function<bool(const TFilterLoopRun&)> CopyTrace;
  // False: the trace is not written.
  std::function<bool(const TFilterLoopRun&)> WriteTrace;
  // After the last trace, before the step is recorded.
  std::function<void(TFilterLoopRun&)> AfterLoop;
};

struct TTraceLoopStepTable {
  std::map<std::string, TTraceLoopStepHooks> Steps;
};

TTraceLoopStepTable& TraceLoopStepTable();
void RegisterTraceLoopStep(const std::string& stepName, TTraceLoopStepHooks hooks);
const TTraceLoopStepHooks* FindTraceLoopStep(const std::string& stepName);

// Runs the current step over DataFileNames[1].
//   Abort: set when input or output cannot be opened (or the step cannot run).
//   Cancel: the stop request (callers pass CancelRequested); set here when
//     input and output are the same file and on a failed trace write.
//   StepFound: cleared when no road knows the step name; nothing is written
//     then, and the sequence executor tries the trace-editing dispatcher.
//   ClearStatus: clear the status memo before the heading lines.
//   MakeOutputName: build the output names first (MakeProcessedFileName).
//   OutputOwnScale: set when the output is no amplitude trace.
// The images are where the reference, output and input traces are drawn
// while the step runs (each may be nullptr). The header globals describe the
// input again afterwards.
void RunFilterStep(bool& Abort, bool& Cancel, bool& StepFound, bool ClearStatus, bool MakeOutputName,
                   bool& OutputOwnScale, TTraceImage* ReferenceImage, TTraceImage* OutputImage,
                   TTraceImage* InputImage);
