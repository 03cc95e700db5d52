// The trace-editing step dispatcher: runs the current step of the
// trace-editing and trace-interpolation dialog family over the current
// input profile and writes the output profile with the next processing
// label. A step runs by one of two roads:
//  - a whole-profile routine of the 2D library (RoutineTable.h), which reads
//    the input and writes the output, its header and history itself;
//  - the trace loop of this unit: input read one trace at a time, the
//    step's branch writes zero, one or several output traces, and at the end
//    the step is appended to the output's history and its parameter file is
//    written.
// The loop steps come from one table of step name -> step object. Each
// family of steps adds its rows in BuildTraceEditStepTable
// (TraceEditDispatcher.cpp); a name that is in no table is left to the other
// dispatcher before any file is opened.
#pragma once
#include "processing/TraceEditShared.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct TTraceImage;

// Progress of the trace loop is reported every this many input traces.
inline constexpr std::int32_t kTraceEditProgressInterval = 50;

// What a step's branch did with the current input trace.
enum class TTraceStepResult {
  // Go on with the next input trace.
  Continue,
  // Stop reading; the normal ending follows (the output limit was reached
  // by a plain copy).
  EndLoop,
  // The run has already been ended through CloseTraceEditFiles.
  RunEnded,
  // The input could not be read on (the reader has said why): the output is
  // dropped and Abort set.
  InputFailed,
};

// One loop step for the time of one run. The dispatcher calls the hooks in
// the order of a run; every hook has a default that does nothing. The hooks
// that return bool stop the run without output when they return false
// (having reported why and set Abort or Cancel).
class TTraceEditStep {
public:
  virtual ~TTraceEditStep() = default;

  // The step reads a second profile (opened before the input).
  virtual bool UsesSecondProfile() const { return false; }
  // Before anything is named or opened: values from the whole input file,
  // auxiliary data.
  virtual bool Prepare(TraceEditRunState&) { return true; }
  // After the input is open, before the range table is built from the
  // edit-value table.
  virtual bool BeforeRangeTable(TraceEditRunState&) { return true; }
  // After the range table, before the edit-value table is sorted.
  virtual bool AfterRangeTable(TraceEditRunState&) { return true; }
  // Before the output is created: first the values that the output grid
  // depends on, then (after the loop counters are reset) the others.
  virtual bool BeforeOutputGrid(TraceEditRunState&) { return true; }
  virtual bool BeforeOutput(TraceEditRunState&) { return true; }
  // Right after the output was created.
  virtual void OutputOpened(TraceEditRunState&) {}
  // The edit values describe the traces of the first ensemble and move
  // along with every new ensemble.
  virtual bool UsesEnsembleMode() const { return false; }
  // The branch for the input trace just read (TraceSamples, TraceHeader).
  virtual TTraceStepResult ProcessTrace(TraceEditRunState& state) = 0;
  // After the loop, with the step recorded: header values of the output.
  virtual void AdjustOutputHeader(TraceEditRunState&) {}
  // After the parameter file was written.
  virtual void ShowResultMessages(TraceEditRunState&) {}
  // After the header globals describe the input again.
  virtual void AfterRun(TraceEditRunState&) {}
};

using TTraceEditStepFactory = std::function<std::unique_ptr<TTraceEditStep>()>;

struct TTraceEditStepTable {
  // Whole names, compared exactly and case-sensitively.
  std::map<std::string, TTraceEditStepFactory> Steps;
};

// The table of loop steps, built on first use.
TTraceEditStepTable& TraceEditStepTable();
void RegisterTraceEditStep(const std::string& name, TTraceEditStepFactory factory);
// A new step object for a run; nullptr for a name that is no loop step.
std::unique_ptr<TTraceEditStep> CreateTraceEditStep(const std::string& name);

// How a whole-profile step is handed to its routine.
enum class TStatusMemoStart { Cleared, Heading };

struct TWholeFileStepRow {
  // The routine's name in the 2D routine table.
  std::string Routine;
  TStatusMemoStart Memo = TStatusMemoStart::Heading;
  bool Images = true;
};

// The row of a whole-profile step for the current step (the choice between
// routines of one name reads option 5 and the dialog's time-slice box);
// nullopt for a name that is no whole-profile step.
std::optional<TWholeFileStepRow> FindWholeFileStepRow(const std::string& stepName);

// True when this dispatcher can run the step: a loop step, or a
// whole-profile step whose routine is part of the program.
bool IsTraceEditStepKnown(const std::string& stepName);

struct TTraceEditDispatcherGlobals {
  // The input's grid, remembered before the run for "fk filter" (twice the
  // sample count) and "2D-Walsh filter", whose routines take them.
  float RememberedTimeIncrement = 0;
  double RememberedStartTime = 0;
  std::int32_t RememberedTraceCount = 0;
  std::int32_t RememberedSampleCount = 0;
  // Smallest and largest edit value of the current run (1e20 and -1e20 for
  // an empty table), for the steps that correct towards a curve.
  float EditValueMinimum = 1e20f;
  float EditValueMaximum = -1e20f;
};

inline TTraceEditDispatcherGlobals TraceEditDispatcher;

// --- services of the loop for the step branches ---

// Outcome of one output write.
enum class TTraceWrite { Written, LimitReached, Failed };

// Writes samples as the next output trace: OutputTraceCount is increased
// first; a write beyond the output limit is not made (the count is then one
// above the limit); a failed write is not counted and sets Cancel.
//   WriteOutputTrace: the header from TraceHeader (CopyTraceHeaderToOutput).
//   WriteOutputTraceAsPrepared: the header the step put into OutputTraceHeader
//     (trace number and sample count set here).
//   WriteOutputTraceWithInputHeader: the input's trace header unchanged.
TTraceWrite WriteOutputTrace(TraceEditRunState& state, const float* samples);
TTraceWrite WriteOutputTraceAsPrepared(TraceEditRunState& state, const float* samples);
TTraceWrite WriteOutputTraceWithInputHeader(TraceEditRunState& state, const float* samples);

// The branch's result after a write of the input trace itself: the limit
// ends the loop (message shown once), the run goes on otherwise.
TTraceStepResult AfterPlainWrite(TraceEditRunState& state, TTraceWrite written);
// The branch's result after an extra write (zero, duplicated, interpolated
// or inserted traces): the limit, a failed write or a cancel end the run
// through CloseTraceEditFiles.
TTraceStepResult AfterExtraWrite(TraceEditRunState& state, TTraceWrite written);

// Reads the next input trace inside a branch (traces read and the loop index
// advance with it). False when the input ended early (reported).
bool ReadNextInputTrace(TraceEditRunState& state);
// Reads input trace t (1-based) at its place, for its header and samples,
// without counting it as read. False when it cannot be read (reported).
bool ReadInputTraceAt(TraceEditRunState& state, std::int32_t trace);

// Runs the current step (StepGlobals) over DataFileNames[1].
//   Abort: set when a file cannot be opened, a pick file cannot be read or
//     the output reaches the trace limit; cleared at the start of the run.
//   Cancel: the stop request (callers pass CancelRequested); set when input
//     and output are the same file and at the trace limit; polled after every
//     input trace; cleared at the start of the run.
//   StepFound: cleared, before anything is opened or written, when the step
//     is none of this dispatcher's; the caller then tries the other one.
//   Image1: where the running input trace is drawn; Image1 and Image2 go to
//     the whole-profile routines; Image3 and Image4 are not used.
//   MakeOutputName: build the output names first (MakeProcessedFileName).
//   ClearStatus: clear the status memo before the heading lines.
// Afterwards the header globals describe the input again (start and end
// coordinates changed by a step stay changed).
void RunTraceEditStep(bool& Abort, bool& Cancel, bool& StepFound, TTraceImage* Image1, TTraceImage* Image2,
                      TTraceImage* Image3, TTraceImage* Image4, bool MakeOutputName, bool ClearStatus);
