// A step cancelled on its way never replaces a complete earlier output of
// its label. The step routines write their output under a scratch name and
// put it in place at their end, after a Cancel with the traces written so
// far; at that commit they ask KeepEarlierOutputOfCancelledRun first, which
// drops the scratch when the label already has an output, so that output
// stays as it was. Only where the label had none the cancelled run's traces
// stay. Both dispatchers hold a TCancelledRunOutput around the routine,
// which then says after how many of how many traces the run was cancelled
// and what the file holds.
#pragma once
#include <cstdint>
#include <string>

// At the commit of a step's output, before anything is renamed: true when
// the run was cancelled (the Cancel button pressed, the stop flag set) and
// the output pair (target and parameter) exists already. The scratch file
// is removed then and the caller commits nothing.
bool KeepEarlierOutputOfCancelledRun(const std::string& scratch, const std::string& target,
                                     const std::string& parameter);

// True while a sequence run writes its steps into its intermediate profiles
// (not "single processing").
bool IntermediateSequenceOutput();

// The last cancelled run: what the sequence window reports when a step
// writing into its intermediate profiles was cancelled.
struct TCancelledRunNote {
  bool Cancelled = false;
  std::int32_t Written = 0;
  std::int32_t Total = 0;
};
inline TCancelledRunNote LastCancelledRun;

class TCancelledRunOutput {
public:
  // Before the routine runs, with TraceIo.OutputDataFileName naming its
  // output. total: the traces a whole run goes through (the input's).
  // quiet: the output is an intermediate profile of a sequence run, whose
  // run reports a cancel itself.
  void Begin(std::int32_t total, bool quiet = false);
  // After the routine: the run was cancelled when the Cancel button was
  // pressed and the routine stopped (stopped: its stop flag). written: the
  // traces the routine wrote.
  void End(bool stopped, std::int32_t written);

  // The message of a cancelled run: earlierKept, or else what file holds
  // (default: the traces written).
  static std::string Message(std::int32_t written, std::int32_t total, const std::string& file, bool earlierKept,
                             const std::string& holds = {});

private:
  bool begun_ = false;
  bool quiet_ = false;
  bool earlier_ = false;
  std::int32_t total_ = 0;
  std::string data_;
};
