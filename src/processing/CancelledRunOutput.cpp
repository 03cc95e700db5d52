/*
 * Settles what happens to an earlier output when a run is cancelled, and words the message for the
 * user. Begin must run before the step routine and End after it. In between, the commit may set
 * the file-wide flag gEarlierKept, which End reads and clears.
 */
#include "processing/CancelledRunOutput.h"

#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "processing/SequenceExecutor.h"

namespace {

// Set by the commit that kept the earlier output during the current run.
bool gEarlierKept = false;

// Both must hold: a stop flag without the button press does not count as a cancel.
bool RunCancelled() { return ProcessingStatus.CancelPressed() && ProcessingStatus.CancelRequested; }

} // namespace

bool KeepEarlierOutputOfCancelledRun(const std::string& scratch, const std::string& target,
                                     const std::string& parameter) {
  if (!RunCancelled() || IntermediateSequenceOutput()) return false;
  // Half a pair is not a complete earlier result, so both files must exist.
  if (!platform::FileExists(target) || !platform::FileExists(parameter)) return false;
  platform::DeleteFile(scratch);
  gEarlierKept = true;
  return true;
}

bool IntermediateSequenceOutput() {
  return SequenceExecutor.SequenceRunActive && !SequenceExecutor.SingleProcessing;
}

void TCancelledRunOutput::Begin(std::int32_t total, bool quiet) {
  total_ = total;
  data_ = TraceIo.OutputDataFileName;
  begun_ = true;
  quiet_ = quiet;
  // Taken before the routine runs, because afterwards an old file could not be told from a new
  // one.
  earlier_ = platform::FileExists(data_) && platform::FileExists(Header.OutputParameterFileName);
  gEarlierKept = false;
  LastCancelledRun = {};
}

void TCancelledRunOutput::End(bool stopped, std::int32_t written) {
  if (!begun_) return;
  begun_ = false;
  // A run stopped before it wrote a trace put nothing in place either.
  const bool kept = gEarlierKept || (earlier_ && written <= 0);
  gEarlierKept = false;
  if (!stopped || !ProcessingStatus.CancelPressed()) return;
  LastCancelledRun = {true, written, total_};
  if (quiet_) return;
  // An empty text makes Message fall back to the count of traces written.
  const std::string holds = platform::FileExists(data_) ? std::string() : " was not written";
  platform::ShowInformation(Message(written, total_, data_, kept, holds));
}

std::string TCancelledRunOutput::Message(std::int32_t written, std::int32_t total, const std::string& file,
                                         bool earlierKept, const std::string& holds) {
  const std::string head =
      "processing cancelled after " + std::to_string(written) + " of " + std::to_string(total) + " traces: ";
  if (earlierKept) return head + file + " keeps its earlier complete result";
  return head + file + (holds.empty() ? " holds the " + std::to_string(written) + " traces written" : holds);
}
